// The game driven by a host.
#include "GameHost.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayerMixer.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/BackendHost.h"
#include "engine/backend/BackendSdl.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GameThread.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"

#include "app/AppDelegate.h"
#include "app/GameSnapshot.h"
#include "data/SaveFolder.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The director is the process's: one game runs at a time, whichever host object started it.
const GameHost* runningHost = nullptr;

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A JVM host has no command line: QUOBO_RENDERER=software|gles names what draws its window, as
// the desktop's --renderer does; unset, the window chooses.
eng::WindowDrawing drawingFromEnvironment() {
    const char* choice = std::getenv("QUOBO_RENDERER");
    if (!choice || !*choice) return eng::WindowDrawing::AUTOMATIC;
    if (std::strcmp(choice, "gles") == 0) return eng::WindowDrawing::GLES;
    if (std::strcmp(choice, "software") == 0) return eng::WindowDrawing::SOFTWARE;
    eng::log("host: QUOBO_RENDERER='%s' is neither software nor gles; the window chooses", choice);
    return eng::WindowDrawing::AUTOMATIC;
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

bool GameHost::onGameThread(const char* call) const {
    if (eng::GameThread::isCurrent()) return true;
    // The engine locks nothing: a call racing the game's frames could tear any of its state.
    eng::log("host: %s called off the game's thread; refused", call);
    return false;
}

GameHost::~GameHost() { stop(); }

bool GameHost::start(const Options& options) {
    if (running_ && !onGameThread("start")) return false;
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
    std::string missing = AppDelegate::missingGameFile(options.assetsDir);
    if (!missing.empty()) {
        eng::log("host: '%s' lacks the game's files (no '%s')", options.assetsDir.c_str(),
                 missing.c_str());
        return false;
    }
    if (options.dataDir.empty()) {
        eng::log("host: no data folder given for saved progress");
        return false;
    }

    eng::Director* director = eng::Director::getInstance();
    // A host may stop and start the game in one process (an activity made anew): nothing of
    // the earlier run may leak into this one; the game itself is made new below.
    director->reset();
    eng::FileUtils::getInstance().setAssetsRoot(options.assetsDir);

    const bool headless = options.surface == Surface::NONE;
    if (options.surface == Surface::HOST_CONTEXT) {
        std::unique_ptr<eng::BackendHost> host =
            eng::BackendHost::create(options.width, options.height);
        if (!host) {
            eng::log("host: cannot draw in the host's OpenGL ES context");
            return false;
        }
        host->setFixedFrameTime(options.fixedFrameTime);
        hostBackend_ = host.get();
        backend_ = std::move(host);
    } else if (headless) {
        backend_ = std::make_unique<eng::BackendHeadless>(std::make_unique<eng::RendererHeadless>(
            AppDelegate::DESIGN_WIDTH, AppDelegate::DESIGN_HEIGHT));
    } else {
        eng::BackendSdl::Definition window;
        window.title = "Quobo";
        window.drawing = drawingFromEnvironment();
        window.width = options.width;
        window.height = options.height;
        window.onEnterBackground = [this] { background(); };
        window.onEnterForeground = [this] { foreground(); };
        std::unique_ptr<eng::BackendSdl> sdl = eng::BackendSdl::create(window);
        if (!sdl) {
            eng::log("host: no window to draw in");
            return false;
        }
        eng::log("host: drawing with %s", sdl->getRendererSdl()->driverName().c_str());
        backend_ = std::move(sdl);
    }
    // The host plays the sound (an audio track on a phone), drawn or not: the game only mixes.
    auto player = std::make_unique<eng::AudioPlayerMixer>();
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        mixer_ = player->mixer();
    }
    audio_ = std::move(player);
    // Progress, options and the folder's lock: a second copy on the folder saves nothing.
    saves_ = SaveFolder::open(options.dataDir);

    // Textures made while the game launches go through the renderer, so it comes first.
    eng::Renderer* renderer = backend_->getRenderer();
    director->setRenderer(renderer);
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    director->setAudioPlayer(audio_.get());
    director->setKeyValueStore(saves_->store());

    // From here on the SDK's answers, whatever thread they come on, are applied on this one.
    eng::GameThread::bindToCurrentThread();
    app_ = std::make_unique<AppDelegate>(*saves_);
    running_ = true;
    runningHost = this;
    if (!app_->applicationDidFinishLaunching()) {
        eng::log("host: the game could not start");
        stop();
        return false;
    }
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    // A player on a screen may speed a shot up; a headless host counts every game frame.
    app_->resetFastForward();
    if (!headless) {
        AppDelegate* game = app_.get();
        eng::setFrameBatch([game](int framesRun) { return game->runAnotherFrame(framesRun); });
    }
    return true;
}

void GameHost::frame() {
    if (!running_ || !onGameThread("frame")) return;
    // Answers handed in since the last frame take effect before it, each once.
    eng::GameThread::runQueued();
    eng::runFrames(*backend_, 1);
}

void GameHost::touch(int phase, int id, float x, float y) {
    if (!running_ || !onGameThread("touch")) return;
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
    if (!running_ || !onGameThread("key")) return;
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(keyFor(code), true);
    dispatcher->dispatchKey(keyFor(code), false);
}

void GameHost::background() {
    if (!running_ || !onGameThread("background")) return;
    app_->applicationDidEnterBackground();
    std::lock_guard<std::mutex> hold(mixerLock_);
    if (mixer_) mixer_->setSuspended(true);
}

void GameHost::foreground() {
    if (!running_ || !onGameThread("foreground")) return;
    if (hostBackend_) hostBackend_->restartClock();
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

void GameHost::resize(int width, int height) {
    if (!running_ || !onGameThread("resize")) return;
    if (width < 1 || height < 1) {
        eng::log("host: ignored a %d x %d surface", width, height);
        return;
    }
    if (!hostBackend_) return;  // a window follows its own size
    hostBackend_->renderer().resize(width, height);
    eng::Director::getInstance()->setFrameSize(width, height);
}

void GameHost::surfaceLost() {
    if (running_ && onGameThread("surfaceLost") && hostBackend_) {
        hostBackend_->renderer().contextLost();
    }
}

void GameHost::takeOverThread() {
    if (eng::GameThread::isCurrent()) return;
    eng::log("host: the game's thread ended; another takes over");
    eng::GameThread::bindToCurrentThread();
}

std::string GameHost::snapshot() const {
    if (!running_ || !onGameThread("snapshot")) return std::string();
    return GameSnapshot::dump(app_->context());
}

bool GameHost::hasEnded() const {
    return running_ && onGameThread("hasEnded") && eng::Director::getInstance()->isEnded();
}

void GameHost::stop() {
    if (!running_ || !onGameThread("stop")) return;
    // The host is done with the game (an activity finishing): a round at rest is kept.
    if (app_) app_->applicationWillTerminate();
    eng::setFrameBatch(nullptr);
    eng::shutDownEngine();
    app_.reset();
    {
        std::lock_guard<std::mutex> hold(mixerLock_);
        mixer_.reset();
    }
    audio_.reset();
    eng::Director::getInstance()->setKeyValueStore(nullptr);
    saves_.reset();
    backend_.reset();
    hostBackend_ = nullptr;
    // Answers still on their way were for this run. The game's thread stays bound, so that a
    // late one waits (and is dropped by the next start) rather than running on its own thread.
    eng::GameThread::dropQueued();
    running_ = false;
    runningHost = nullptr;
}
