// The quobo page: the game in a browser tab. The browser owns the loop, so each animation frame
// calls back into one frame of the game; saves live in the tab's IndexedDB.
#include "engine/audio/AudioPlayerSdl.h"
#include "engine/audio/AudioPlayerSilent.h"
#include "engine/backend/BackendSdl.h"
#include "engine/backend/RendererSdl.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridge.h"
#include "engine/director/Director.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"

#include "SdkStandIn.h"
#include "app/AppDelegate.h"
#include "app/GameSnapshot.h"
#include "app/HostCards.h"
#include "common/NodeTool.h"
#include "data/SaveFolder.h"
#include "data/Settings.h"

#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int PAGE_WIDTH = 540;
constexpr int PAGE_HEIGHT = 960;
// Where the page's file system holds what the build packed and what the player saved; the
// saves folder is mounted on IndexedDB by the page's start-up script before the game starts.
constexpr const char* ASSETS_DIR = "/assets";
constexpr const char* SAVES_FOLDER = "/saves";
constexpr const char* LABEL_FONT = "Marker Felt";
constexpr const char* LABEL_FONT_FILE = "/fonts/FreeSansBold.ttf";
// A tab has no quit of its own: the back key on the menu says how to leave instead.
constexpr const char* HOW_TO_LEAVE = "CLOSE THE TAB TO LEAVE";

// Copies the saves folder out to IndexedDB; the page coalesces calls that overlap.
EM_JS(void, saveToBrowser, (), {
    if (Module.quoboSave) Module.quoboSave();
});

// Lets the page know how long the game's own work took this frame (milliseconds), and that the
// game has stopped for good.
EM_JS(void, reportFrame, (double ms), {
    if (Module.quoboFrame) Module.quoboFrame(ms);
});
EM_JS(void, reportEnded, (), {
    if (Module.quoboEnded) Module.quoboEnded();
});
// The game cannot start: the page shows `why` (plain words for the player) in place of the game.
EM_JS(void, reportCannotStart, (const char* why), {
    if (Module.quoboCannotStart) Module.quoboCannotStart(UTF8ToString(why));
});
// True when this tab holds the saves folder; another tab of the game may have it (the page's
// start-up asked the browser's locks before the game started).
EM_JS(int, pageHoldsSaves, (), { return Module.quoboHoldsSaves ? 1 : 0; });

struct Page {
    std::unique_ptr<SaveFolder> saves;
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<SdkStandIn> standIn;
    std::unique_ptr<eng::BackendSdl> backend;
    std::unique_ptr<eng::AudioPlayer> audio;
};

Page* page = nullptr;

void frame() {
    double start = emscripten_get_now();
    bool more = eng::runOneFrame(*page->backend);
    reportFrame(emscripten_get_now() - start);
    if (!more) {
        // The player quit: what was saved is already out; the tab just stops drawing.
        emscripten_cancel_main_loop();
        saveToBrowser();
        reportEnded();
    }
}

// The browser may take the canvas's WebGL context away (a GPU reset, too many contexts in the
// browser) and give it back later, with every GL object gone. While it is away the game stands
// still and its progress is copied out, as when the tab is hidden; once it is back the renderer
// forgets its GL names and the next frame makes them all again from what it keeps in memory.
EM_BOOL contextLost(int, const void*, void*) {
    eng::log("page: the WebGL context is lost; the game waits for it");
    page->app->applicationDidEnterBackground();
    saveToBrowser();
    return EM_TRUE;  // the page wants the context back
}

EM_BOOL contextRestored(int, const void*, void*) {
    page->backend->getRendererSdl()->contextLost();
    eng::log("page: the WebGL context is back; drawing everything again");
    page->app->applicationWillEnterForeground();
    return EM_TRUE;
}

// The menu's back key asks the platform to quit; a browser tab is closed by the player, so the
// page only says so (a quit here would leave a dead picture in the tab).
void sayHowToLeave() {
    eng::log("page: a tab has no quit; the player is told to close it");
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        HostCards(page->app->context()).playOpeningSound();
        NodeTool::setTip(scene, HOW_TO_LEAVE);
    }
}

}  // namespace

/// The game's state as one line of JSON, for the page's own checks; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quobo_dump() {
    static std::string last;
    last = GameSnapshot::dump(page->app->context());
    return last.c_str();
}

int main() {
    static Page instance;
    page = &instance;
    eng::FileUtils::getInstance().setAssetsRoot(ASSETS_DIR);
    eng::Director* director = eng::Director::getInstance();

    // Without the saves folder the tab plays on the other tab's progress in memory: the page
    // copies nothing of it out, so the other tab's progress stays as it wrote it.
    bool mayWrite = pageHoldsSaves() != 0;
    if (!mayWrite) eng::log("page: another tab holds the saves; this tab saves nothing");
    // The progress, the options, the totals and the daily bests, as the desktop opens its
    // folder; the browser's own lock stands in for the desktop's lock file. Copied out to the
    // browser's storage with the folder (page hide, progress saved).
    page->saves =
        mayWrite ? SaveFolder::open(SAVES_FOLDER) : SaveFolder::openHeldElsewhere(SAVES_FOLDER);
    if (mayWrite) page->saves->store()->setWriteListener([] { saveToBrowser(); });
    page->app = std::make_unique<AppDelegate>(*page->saves);
    page->app->setStartScene(AppDelegate::StartScene::Menu);

    eng::BackendSdl::Definition window;
    window.title = "Quobo";
    window.width = PAGE_WIDTH;
    window.height = PAGE_HEIGHT;
    window.onEnterBackground = [] {
        page->app->applicationDidEnterBackground();
        saveToBrowser();
    };
    window.onEnterForeground = [] { page->app->applicationWillEnterForeground(); };
    // P, Space and the pause key pause a round; F holds fast-forward: as in the desktop window.
    window.onPauseKey = [] { AppDelegate::pauseRound(); };
    window.onHold = [](bool held) { page->app->holdFastForward(held); };
    page->backend = eng::BackendSdl::create(window);
    if (!page->backend) {
        std::fprintf(stderr, "quobo: cannot draw in this page (see the log above)\n");
        reportCannotStart(
            "This browser gives the page nothing to draw with (no WebGL and no "
            "2D canvas). Try another browser, or turn hardware acceleration on.");
        return 1;
    }
    page->audio = eng::AudioPlayerSdl::create();
    if (!page->audio) page->audio = std::make_unique<eng::AudioPlayerSilent>();

    eng::FontRegistry::getInstance().registerFont(LABEL_FONT, LABEL_FONT_FILE);

    eng::log("page: drawing with %s", page->backend->getRendererSdl()->driverName().c_str());
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, false, contextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, false, contextRestored);
    eng::Renderer* renderer = page->backend->getRenderer();
    director->setRenderer(renderer);
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    director->setAudioPlayer(page->audio.get());
    director->setKeyValueStore(page->saves->store());
    eng::JavaBridgeRegistry& sdk = eng::JavaBridgeRegistry::getInstance();
    page->standIn = std::make_unique<SdkStandIn>(*page->app);
    page->standIn->install(sdk, true);
    sdk.registerMethod(HostCards::sdkClass(), "exitGame", "()V", [](const std::vector<int>&) {
        sayHowToLeave();
        return 0;
    });

    if (!page->app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "quobo: the game could not start (see the log above)\n");
        reportCannotStart("The game's files did not open. Reload the page to try again.");
        return 1;
    }
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    // A player in the page may speed a shot up, as in the desktop window.
    page->app->resetFastForward();
    eng::setFrameBatch([](int framesRun) { return page->app->runAnotherFrame(framesRun); });
    // Never returns: the browser calls `frame` once per animation frame from here on.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
