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
#include "engine/storage/KeyValueStore.h"

#include "SdkStandIn.h"
#include "app/AppDelegate.h"
#include "app/GameSnapshot.h"
#include "data/DailyBoard.h"
#include "data/Settings.h"
#include "data/Statistics.h"

#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <string>

namespace {

constexpr int PAGE_WIDTH = 540;
constexpr int PAGE_HEIGHT = 960;
// Where the page's file system holds what the build packed and what the player saved; the
// saves folder is mounted on IndexedDB by the page's start-up script before the game starts.
constexpr const char* ASSETS_DIR = "/assets";
constexpr const char* SAVES_FILE = "/saves/progress.db";
constexpr const char* SETTINGS_FILE = "/saves/settings.json";
constexpr const char* STATISTICS_FILE = "/saves/stats.db";
constexpr const char* DAILY_FILE = "/saves/daily.db";
constexpr const char* LABEL_FONT = "Marker Felt";
constexpr const char* LABEL_FONT_FILE = "/fonts/FreeSansBold.ttf";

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

struct Page {
    AppDelegate app;
    std::unique_ptr<eng::BackendSdl> backend;
    std::unique_ptr<eng::AudioPlayer> audio;
    std::unique_ptr<eng::KeyValueStore> store;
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
    page->app.applicationDidEnterBackground();
    saveToBrowser();
    return EM_TRUE;  // the page wants the context back
}

EM_BOOL contextRestored(int, const void*, void*) {
    page->backend->getRendererSdl()->contextLost();
    eng::log("page: the WebGL context is back; drawing everything again");
    page->app.applicationWillEnterForeground();
    return EM_TRUE;
}

}  // namespace

/// The game's state as one line of JSON, for the page's own checks; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quobo_dump() {
    static std::string last;
    last = GameSnapshot::dump();
    return last.c_str();
}

int main() {
    static Page instance;
    page = &instance;
    eng::FileUtils::getInstance().setAssetsRoot(ASSETS_DIR);
    eng::Director* director = eng::Director::getInstance();
    page->app.setStartScene(AppDelegate::StartScene::Menu);

    eng::BackendSdl::Definition window;
    window.title = "Quobo";
    window.width = PAGE_WIDTH;
    window.height = PAGE_HEIGHT;
    window.onEnterBackground = [] {
        page->app.applicationDidEnterBackground();
        saveToBrowser();
    };
    window.onEnterForeground = [] { page->app.applicationWillEnterForeground(); };
    window.onHold = [](bool held) { AppDelegate::holdFastForward(held); };
    page->backend = eng::BackendSdl::create(window);
    if (!page->backend) {
        std::fprintf(stderr, "quobo: cannot draw in this page (see the log above)\n");
        return 1;
    }
    page->audio = eng::AudioPlayerSdl::create();
    if (!page->audio) page->audio = std::make_unique<eng::AudioPlayerSilent>();

    page->store = eng::KeyValueStore::open(SAVES_FILE);
    page->store->setWriteListener([] { saveToBrowser(); });
    // The options beside the progress, in the same saved folder (synced on page hide).
    Settings::getInstance().open(SETTINGS_FILE);
    // The totals and the daily bests too, copied out with the folder (page hide, progress saved).
    Statistics::getInstance().open(STATISTICS_FILE);
    DailyBoard::getInstance().open(DAILY_FILE);

    eng::FontRegistry::getInstance().registerFont(LABEL_FONT, LABEL_FONT_FILE);

    eng::log("page: drawing with %s", page->backend->getRendererSdl()->driverName().c_str());
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, false, contextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, false, contextRestored);
    eng::Renderer* renderer = page->backend->getRenderer();
    director->setRenderer(renderer);
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    director->setAudioPlayer(page->audio.get());
    director->setKeyValueStore(page->store.get());
    SdkStandIn::install(eng::JavaBridgeRegistry::getInstance(), true);

    if (!page->app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "quobo: the game could not start (see the log above)\n");
        return 1;
    }
    director->setFrameSize(renderer->frameWidth(), renderer->frameHeight());
    // A player in the page may speed a shot up, as in the desktop window.
    AppDelegate::resetFastForward();
    eng::setFrameBatch([](int framesRun) { return AppDelegate::runAnotherFrame(framesRun); });
    // Never returns: the browser calls `frame` once per animation frame from here on.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
