// The game driven by a host.
#include "GameHost.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayerMixer.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/BackendSdl.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/storage/KeyValueStore.h"

#include "app/AppDelegate.h"
#include "app/GameSnapshot.h"
#include "data/Settings.h"

#include <sys/stat.h>

namespace {

// The director is the process's: one game runs at a time, whichever host object started it.
const GameHost* runningHost = nullptr;

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

eng::KeyCode keyFor(int code) {
    switch (code) {
        case GameHost::KEY_BACK:
            return eng::KeyCode::BACK;
        case GameHost::KEY_MENU:
            return eng::KeyCode::MENU;
        case GameHost::KEY_ENTER:
            return eng::KeyCode::ENTER;
        case GameHost::KEY_SPACE:
            return eng::KeyCode::SPACE;
        default:
            return eng::KeyCode::OTHER;
    }
}

}  // namespace

GameHost::GameHost() = default;

GameHost::~GameHost() { stop(); }

bool GameHost::start(const Options& options) {
    if (running_ || runningHost) {
        eng::log("host: the game is running already; stop it before starting again");
        return false;
    }
    if (options.width < 1 || options.height < 1) {
        eng::log("host: cannot start on a %d x %d surface", options.width, options.height);
        return false;
    }
    if (!isDirectory(options.assetsDir)) {
        eng::log("host: assets folder not found: '%s'", options.assetsDir.c_str());
        return false;
    }
    if (options.dataDir.empty()) {
        eng::log("host: no data folder given for saved progress");
        return false;
    }

    eng::Director* director = eng::Director::getInstance();
    // A host may stop and start the game in one process (an activity made anew): nothing of
    // the earlier run may leak into this one.
    director->reset();
    AppDelegate::resetGameState();
    eng::FileUtils::getInstance().setAssetsRoot(options.assetsDir);

    bool headless = options.headless;
#ifdef __ANDROID__
    // The engine draws through SDL's renderer; an OpenGL ES one for the host's surface is not
    // written yet (see engine/backend/Renderer.h), so the game runs without drawing.
    if (!headless) {
        eng::log("host: no OpenGL ES renderer in this build; the game runs without drawing");
        headless = true;
    }
#endif
    if (headless) {
        backend_ = std::make_unique<eng::BackendHeadless>(std::make_unique<eng::RendererHeadless>(
            AppDelegate::DESIGN_WIDTH, AppDelegate::DESIGN_HEIGHT));
    } else {
        eng::BackendSdl::Definition window;
        window.title = "Quobo";
        window.width = options.width;
        window.height = options.height;
        window.onEnterBackground = [this] { background(); };
        window.onEnterForeground = [this] { foreground(); };
        backend_ = eng::BackendSdl::create(window);
        if (!backend_) {
            eng::log("host: no window to draw in");
            return false;
        }
    }
    // The host plays the sound (an audio track on a phone), drawn or not: the game only mixes.
    auto player = std::make_unique<eng::AudioPlayerMixer>();
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        mixer_ = player->mixer();
    }
    audio_ = std::move(player);
    store_ = eng::KeyValueStore::open(options.dataDir + "/progress.db");
    Settings::getInstance().open(options.dataDir + "/settings.json");

    // Textures made while the game launches go through the renderer, so it comes first.
    eng::Renderer* renderer = backend_->getRenderer();
    director->setRenderer(renderer);
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    director->setAudioPlayer(audio_.get());
    director->setKeyValueStore(store_.get());

    app_ = std::make_unique<AppDelegate>();
    running_ = true;
    runningHost = this;
    if (!app_->applicationDidFinishLaunching()) {
        eng::log("host: the game could not start");
        stop();
        return false;
    }
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    // A player on a screen may speed a shot up; a headless host counts every game frame.
    AppDelegate::resetFastForward();
    if (!headless) {
        eng::setFrameBatch([](int framesRun) { return AppDelegate::runAnotherFrame(framesRun); });
    }
    return true;
}

void GameHost::frame() {
    if (!running_) return;
    eng::runFrames(*backend_, 1);
}

void GameHost::touch(int phase, int id, float x, float y) {
    if (!running_) return;
    if (phase < 0 || phase > 3) {
        eng::log("host: touch phase %d is none of 0 to 3; ignored", phase);
        return;
    }
    // The numbers are the host interface's, fixed whatever the engine's enumeration says.
    constexpr eng::TouchPhase PHASES[] = {eng::TouchPhase::Began, eng::TouchPhase::Moved,
                                          eng::TouchPhase::Ended, eng::TouchPhase::Cancelled};
    eng::Director::getInstance()->getEventDispatcher()->dispatchTouch(PHASES[phase], id,
                                                                      eng::Vec2(x, y));
}

void GameHost::key(int code) {
    if (!running_) return;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(keyFor(code), true);
    dispatcher->dispatchKey(keyFor(code), false);
}

void GameHost::background() {
    if (!running_) return;
    app_->applicationDidEnterBackground();
    std::lock_guard<std::mutex> hold(mixerLock_);
    if (mixer_) mixer_->setSuspended(true);
}

void GameHost::foreground() {
    if (!running_) return;
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        if (mixer_) mixer_->setSuspended(false);
    }
    app_->applicationWillEnterForeground();
}

int GameHost::audio(int16_t* pcm, int frames) {
    if (!pcm || frames <= 0) return 0;
    std::shared_ptr<eng::AudioMixer> mixer;
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        mixer = mixer_;
    }
    if (!mixer) return 0;
    // The copy keeps the mixer alive through this pull even if the game stops meanwhile.
    mixer->mix(pcm, static_cast<size_t>(frames));
    return frames;
}

std::string GameHost::snapshot() const { return running_ ? GameSnapshot::dump() : std::string(); }

bool GameHost::hasEnded() const { return running_ && eng::Director::getInstance()->isEnded(); }

void GameHost::stop() {
    if (!running_) return;
    eng::setFrameBatch(nullptr);
    eng::shutDownEngine();
    app_.reset();
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        mixer_.reset();
    }
    audio_.reset();
    store_.reset();
    backend_.reset();
    AppDelegate::resetGameState();
    running_ = false;
    runningHost = nullptr;
}
