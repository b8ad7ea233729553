// The quobo desktop program.
#include "DesktopApp.h"

#include "engine/audio/AudioPlayerDeferred.h"
#include "engine/audio/AudioPlayerSdl.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/BackendSdl.h"
#include "engine/backend/RendererGles2.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RendererSdl.h"
#include "engine/backend/RendererSoftware.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ImageFile.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/storage/KeyValueStore.h"

#include "Bot.h"
#include "ConsoleLog.h"
#include "Recorder.h"
#include "ScratchFolder.h"
#include "ScriptRunner.h"
#include "SdkStandIn.h"
#include "WindowMemory.h"
#include "app/AppDelegate.h"
#include "app/GameSnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef QUOBO_VERSION
#define QUOBO_VERSION "0.0.0"
#endif

namespace {

// The window is the game's design area: its shape, and its largest size in points.
constexpr int WINDOW_WIDTH = AppDelegate::DESIGN_WIDTH;
constexpr int WINDOW_HEIGHT = AppDelegate::DESIGN_HEIGHT;
// Half the design: below it the bricks' digits are too small to read.
constexpr int WINDOW_MIN_WIDTH = WINDOW_WIDTH / 2;
constexpr int WINDOW_MIN_HEIGHT = WINDOW_HEIGHT / 2;
constexpr const char* WINDOW_TITLE = "Quobo";
// While the bot plays: the game is on screen, but nobody is playing it.
constexpr const char* DEMO_TITLE = "Quobo (demo)";
constexpr const char* DEMO_MARK = "DEMO";
constexpr const char* DEMO_FONT = "fonts/hud.fnt";
// The middle of the bottom band, free on the menu and in a round.
constexpr float DEMO_MARK_X = AppDelegate::DESIGN_WIDTH / 2.0f;
constexpr float DEMO_MARK_Y = 40.0f;
// The desktop entry's name: desktops match the window to its icon by it.
constexpr const char* APP_ID = "com.ravine.quobo";
// The game asks for its labels in this face; Debian ships a close bold sans.
constexpr const char* LABEL_FONT = "Marker Felt";

// An empty path is refused before the system is asked; a link to a folder counts as a folder,
// because stat follows links.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int runGame(const DesktopOptions& options, const FrameDriver& driver);

// A recorded window run takes fixed frames, as a replay does, so the replay repeats it; the
// window still paces them in real time.
class FixedStepBackend : public eng::Backend {
public:
    explicit FixedStepBackend(eng::Backend& inner) : inner_(inner) {}
    eng::Renderer* getRenderer() override { return inner_.getRenderer(); }
    bool pollEvents() override { return inner_.pollEvents(); }
    float frameDelta() override {
        // The step is the director's fixed interval and not the time that really passed, so a slow
        // frame advances the game by the same amount as a quick one.
        return static_cast<float>(eng::Director::getInstance()->getAnimationInterval());
    }
    void waitForNextFrame() override { inner_.waitForNextFrame(); }

private:
    // Borrowed, not owned: the wrapped backend has to outlive this object, which holds for the one
    // made inside the driver of runPlayed.
    eng::Backend& inner_;
};

// The window's mark that the bot is playing, in the game's own lettering.
eng::Node* demoMark() {
    eng::LabelBMFont* mark = eng::LabelBMFont::create(DEMO_MARK, DEMO_FONT);
    if (!mark) return nullptr;
    mark->setColor(eng::Color3B(214, 224, 255));
    mark->setOpacity(200);
    mark->setPosition(eng::Vec2(DEMO_MARK_X, DEMO_MARK_Y));
    return mark;
}

// A run where the bot plays, or where what is played is recorded, or both.
int runPlayed(DesktopOptions options) {
    std::unique_ptr<ScratchFolder> scratch;
    if (options.scratchData) {
        std::string error;
        scratch = ScratchFolder::create("quobo-demo", error);
        if (!scratch) {
            std::fprintf(stderr, "quobo: no folder for the bot's progress: %s (use --data-dir)\n",
                         error.c_str());
            return 1;
        }
        options.dataDir = scratch->path();
    }
    // A replay needs the seed: a recording without one takes the time as its seed and says so.
    if (!options.recordPath.empty() && !options.hasSeed) {
        options.hasSeed = true;
        options.seed = static_cast<long>(std::time(nullptr));
    }
    Recorder recorder;
    if (!options.recordPath.empty()) {
        RecordingHeader header;
        header.hasSeed = options.hasSeed;
        header.seed = options.seed;
        header.startRound = options.start == StartScreen::ROUND;
        header.what = options.botMode.empty() ? "a player" : "the " + options.botMode + " bot";
        std::string error;
        if (!recorder.open(options.recordPath, header, error)) {
            std::fprintf(stderr, "quobo: %s\n", error.c_str());
            return 1;
        }
    }
    BotMode mode = BotMode::NONE;
    parseBotMode(options.botMode, mode);
    int code = runQuobo(
        options, [&](eng::Backend& backend, const DesktopOptions& opts, GameContext& game) -> long {
            FixedStepBackend fixed(backend);
            bool recording = recorder.isOpen();
            eng::Backend& played = recording && !opts.headless ? fixed : backend;
            std::unique_ptr<Bot> bot;
            if (mode != BotMode::NONE) {
                // The bot's touches take the path the window's mouse takes.
                eng::EventDispatcher* dispatcher =
                    eng::Director::getInstance()->getEventDispatcher();
                bot = std::make_unique<Bot>(
                    game, mode, static_cast<uint64_t>(opts.seed),
                    [dispatcher](eng::TouchPhase phase, const eng::Vec2& at) {
                        dispatcher->dispatchTouch(phase, 0, at);
                    },
                    [dispatcher](eng::KeyCode key, bool pressed) {
                        dispatcher->dispatchKey(key, pressed);
                    });
            }
            long frames = runPlayLoop(played, game, opts.frames, bot.get(),
                                      recording ? &recorder : nullptr, opts.dumpEvery, std::cout);
            if (bot) {
                std::cout << GameSnapshot::dump(game) << std::endl;
                eng::log("desktop: the %s bot played %ld frames, %ld shots, %ld taps",
                         opts.botMode.c_str(), frames, bot->shots(), bot->taps());
            }
            if (recorder.failed()) {
                std::fprintf(stderr, "quobo: %s (the run stopped at frame %ld)\n",
                             recorder.error().c_str(), frames);
            }
            return frames;
        });
    return recorder.failed() ? 1 : code;
}

}  // namespace

void pauseRunningRound() { AppDelegate::pauseRound(); }

int runQuobo(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    DesktopOptions options;
    std::string error;
    DesktopEnvironment environment = DesktopEnvironment::fromProcess(argc > 0 ? argv[0] : nullptr);
    if (!CommandLine::parse(args, environment, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("quobo %s\n", QUOBO_VERSION);
        return 0;
    }
    // Over SSH a window would open nowhere to be seen while the game runs on.
    if (!options.headless) {
        std::string noDisplay = CommandLine::missingDisplay(environment);
        if (!noDisplay.empty()) {
            std::fprintf(stderr, "%s\n", noDisplay.c_str());
            return 1;
        }
    }
    if (!options.botMode.empty() || !options.recordPath.empty()) return runPlayed(options);
    if (options.scriptPath.empty()) return runQuobo(options);
    bool scriptFailed = false;
    int code = runQuobo(
        options, [&](eng::Backend& backend, const DesktopOptions& opts, GameContext& game) -> long {
            auto* headless = dynamic_cast<eng::BackendHeadless*>(&backend);
            std::string scriptError;
            long frames = headless ? ScriptRunner::run(*headless, game, opts.scriptPath, std::cout,
                                                       scriptError)
                                   : -1;
            if (!headless) scriptError = "--script needs --headless";
            if (frames < 0) {
                std::fprintf(stderr, "quobo: %s\n", scriptError.c_str());
                scriptFailed = true;
                return 0;
            }
            return frames;
        });
    return scriptFailed ? 2 : code;
}

int runQuobo(const DesktopOptions& options, const FrameDriver& driver) {
    // The log is set up and put back around the whole of runGame, so each of its early returns
    // still passes through the uninstall below.
    eng::LogSink previousLog = ConsoleLog::install(options.verbose);
    eng::PhysicsWorld::setLibraryBannerShown(options.verbose);
    int code = runGame(options, driver);
    ConsoleLog::uninstall(std::move(previousLog));
    return code;
}

namespace {

int runGame(const DesktopOptions& options, const FrameDriver& driver) {
    if (!options.scriptPath.empty() && !driver) {
        std::fprintf(stderr, "quobo: --script: this build has no script runner\n");
        return 2;
    }
    if (!isDirectory(options.assetsDir)) {
        std::fprintf(stderr, "quobo: assets folder not found: %s (use --assets DIR)\n",
                     options.assetsDir.c_str());
        return 2;
    }
    std::string missing = AppDelegate::missingGameFile(options.assetsDir);
    if (!missing.empty()) {
        std::fprintf(stderr, "quobo: %s does not hold the game's files (no %s; use --assets DIR)\n",
                     options.assetsDir.c_str(), missing.c_str());
        return 2;
    }
    eng::FileUtils::getInstance().setAssetsRoot(options.assetsDir);
    if (options.verbose) eng::log("desktop: game files from %s", options.assetsDir.c_str());
    if (options.verbose && options.scratchData) {
        eng::log("desktop: the bot plays on progress of its own in %s, gone at exit",
                 options.dataDir.c_str());
    }
    if (options.hasSeed) eng::setClockSeed(options.seed);

    eng::Director* director = eng::Director::getInstance();
    // Progress, options and the folder's lock: a second copy on the folder saves nothing.
    std::unique_ptr<AppDelegate> game = AppDelegate::onFolder(options.dataDir);
    AppDelegate& app = *game;
    app.setStartScene(options.start == StartScreen::ROUND ? AppDelegate::StartScene::Round
                                                          : AppDelegate::StartScene::Menu);

    std::unique_ptr<eng::Backend> backend;
    eng::BackendSdl* sdlBackend = nullptr;
    std::string windowMemory;
    std::unique_ptr<eng::AudioPlayer> audio;
    if (options.headless) {
        std::unique_ptr<eng::Renderer> renderer;
        if (options.renderer == RendererChoice::GLES) {
            // Through EGL without a display: the GPU's picture of every frame, screenshot or not.
            std::unique_ptr<eng::RendererGles2> gles =
                eng::RendererGles2::createOffscreen(WINDOW_WIDTH, WINDOW_HEIGHT);
            if (!gles) {
                std::fprintf(stderr, "quobo: cannot draw with OpenGL ES off-screen (see above)\n");
                return 1;
            }
            // Reading a frame back costs; only a screenshot wants one.
            gles->setKeepFrames(!options.screenshotPath.empty());
            if (options.verbose) eng::log("desktop: drawing with %s", gles->driverName().c_str());
            renderer = std::move(gles);
        } else if (!options.screenshotPath.empty() ||
                   options.renderer == RendererChoice::SOFTWARE) {
            renderer = std::make_unique<eng::RendererSoftware>(WINDOW_WIDTH, WINDOW_HEIGHT);
        }
        if (!renderer)
            renderer = std::make_unique<eng::RendererHeadless>(WINDOW_WIDTH, WINDOW_HEIGHT);
        backend = std::make_unique<eng::BackendHeadless>(std::move(renderer));
        audio = std::make_unique<eng::AudioPlayerSilent>();
    } else {
        ::setenv("SDL_VIDEO_X11_WMCLASS", APP_ID, 0);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", APP_ID, 0);
        eng::BackendSdl::Definition window;
        window.title = options.botMode.empty() ? WINDOW_TITLE : DEMO_TITLE;
        window.width = WINDOW_WIDTH;
        window.height = WINDOW_HEIGHT;
        window.minimumWidth = WINDOW_MIN_WIDTH;
        window.minimumHeight = WINDOW_MIN_HEIGHT;
        windowMemory = WindowMemory::pathIn(options.configDir);
        if (std::optional<WindowMemory::Kept> kept = WindowMemory::read(windowMemory)) {
            window.saved = kept->frame;
            window.frameGuess = kept->extents;
        }
        if (options.renderer == RendererChoice::SOFTWARE) {
            window.drawing = eng::WindowDrawing::SOFTWARE;
        } else if (options.renderer == RendererChoice::GLES) {
            window.drawing = eng::WindowDrawing::GLES;
        }
        window.onEnterBackground = [&app] { app.applicationDidEnterBackground(); };
        window.onEnterForeground = [&app] { app.applicationWillEnterForeground(); };
        window.onPauseKey = pauseRunningRound;
        window.onHold = [&app](bool held) { app.holdFastForward(held); };
        // The sound device opens once the menu is on screen: finding it (or finding there is
        // none) takes longer than everything else before the first frame. What the game asks
        // of the player meanwhile is kept and played then.
        bool verbose = options.verbose;
        auto deferred = std::make_unique<eng::AudioPlayerDeferred>(
            [verbose]() -> std::unique_ptr<eng::AudioPlayer> {
                // The sound system prints its own complaints about missing cards; the player
                // says why in its one line, and the game plays on in silence.
                ConsoleLog::MutedStderr quiet(!verbose);
                return eng::AudioPlayerSdl::create();
            });
        eng::AudioPlayerDeferred* opener = deferred.get();
        window.onFirstFrameShown = [opener] { opener->open(); };
        if (!options.audioAfterFirstFrame) opener->open();
        audio = std::move(deferred);
        std::unique_ptr<eng::BackendSdl> sdl = eng::BackendSdl::create(window);
        if (!sdl) {
            std::fprintf(stderr, "quobo: cannot open a window (no display? try --headless)\n");
            return 1;
        }
        eng::RendererSdl* drawer = sdl->getRendererSdl();
        if (!options.screenshotPath.empty()) drawer->setKeepFrames(true);
        if (options.verbose) {
            eng::log("desktop: drawing with %s", drawer->driverName().c_str());
        }
        sdlBackend = sdl.get();
        backend = std::move(sdl);
    }
    eng::Renderer* renderer = backend->getRenderer();

    std::string font =
        eng::FontRegistry::firstExisting({"/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    if (font.empty()) {
        eng::log("desktop: no bold system font for '%s'; labels use the default font", LABEL_FONT);
    } else {
        eng::FontRegistry::getInstance().registerFont(LABEL_FONT, font);
    }

    // Textures made while the game launches go through the renderer, so it comes first.
    director->setRenderer(renderer);
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    director->setAudioPlayer(audio.get());
    auto standIn = std::make_unique<SdkStandIn>(app);
    standIn->install(eng::JavaBridgeRegistry::getInstance(), !options.headless);

    int exitCode = 0;
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "quobo: the game could not start (see the log above)\n");
        exitCode = 1;
    } else {
        // The frame is the window's (or the off-screen picture's), whatever launching assumed.
        director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
        if (!options.headless && !options.botMode.empty()) {
            // Over every screen, beside whatever notice the game shows there.
            eng::Node* overlay = director->getOverlay();
            if (!overlay) {
                overlay = eng::Node::create();
                director->setOverlay(overlay);
            }
            if (eng::Node* mark = demoMark()) overlay->addChild(mark);
        }
        // A person playing in the window may speed a shot up; the bot's and recorded runs
        // keep one game frame per shown frame, as their scripts count them.
        app.resetFastForward();
        if (!options.headless && !driver) {
            eng::setFrameBatch([&app](int framesRun) { return app.runAnotherFrame(framesRun); });
        }
        long frames = driver ? driver(*backend, options, app.context())
                             : eng::runFrames(*backend, options.frames);
        // The window closed or the run's frames are done: a round at rest waits for the next start.
        app.applicationWillTerminate();
        if (!options.screenshotPath.empty()) {
            eng::Image frame;
            if (frames <= 0 || !renderer->readFrame(frame)) {
                std::fprintf(stderr, "quobo: no frame to save as %s\n",
                             options.screenshotPath.c_str());
                exitCode = 1;
            } else if (std::string why; !eng::writePng(frame, options.screenshotPath, why)) {
                std::fprintf(stderr, "quobo: cannot save the screenshot %s: %s\n",
                             options.screenshotPath.c_str(), why.c_str());
                exitCode = 1;
            }
        }
    }

    if (sdlBackend) {
        WindowMemory::Kept place{sdlBackend->windowRect(), sdlBackend->frameExtents()};
        if (!place.frame.empty() && !windowMemory.empty()) WindowMemory::write(windowMemory, place);
    }
    // The stand-in's registered methods call into it: they go with it.
    eng::JavaBridgeRegistry::getInstance().unregisterAll();
    standIn.reset();
    eng::shutDownEngine();
    // The scenes went with the engine; the game they were made of goes after them.
    game.reset();
    audio.reset();
    backend.reset();
    return exitCode;
}

}  // namespace
