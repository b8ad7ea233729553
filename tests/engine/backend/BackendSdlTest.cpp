// The desktop backend under the dummy video driver: mouse as one finger, keys, focus, resize, quit.
#include "engine/backend/BackendSdl.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"
#include "support/InputLog.h"

#include <SDL2/SDL.h>  // tests get no SDL include path
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window these tests open: a portrait shape, as on a phone.
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 960;

// Most tests hand made-up SDL events straight to the backend, so nothing depends on a real mouse
// or keyboard. Input and the background and foreground calls go into the same list, `heard`, which
// lets a test check their order against each other. Holds, pause keys and first frames are kept
// apart because the game must not hear them as input.
class BackendSdlTest : public testing_support::EngineTest {
protected:
    // The renderer has to be with the Director before listen(), which runs a scene and a frame.
    // The callbacks hold `this`, which is fine because TearDown destroys the backend before the
    // fixture goes.
    void SetUp() override {
        EngineTest::SetUp();
        eng::BackendSdl::Definition definition;
        definition.width = WINDOW_WIDTH;
        definition.height = WINDOW_HEIGHT;
        definition.onEnterBackground = [this] { heard.push_back("background"); };
        definition.onEnterForeground = [this] { heard.push_back("foreground"); };
        definition.onPauseKey = [this] { ++pauseKeys; };
        definition.onHold = [this](bool held) { holds.push_back(held ? "hold" : "let go"); };
        definition.onFirstFrameShown = [this] { ++firstFramesShown; };
        backend = eng::BackendSdl::create(definition);
        ASSERT_NE(backend, nullptr) << "no SDL window (is SDL_VIDEODRIVER=dummy set?)";
        eng::Director::getInstance()->setRenderer(backend->getRenderer());
        listen();
    }
    // The order matters: the engine is taken down while its renderer still exists, then the
    // Director lets go of the renderer, and only then is the backend that provided it destroyed.
    void TearDown() override {
        EngineTest::TearDown();
        eng::Director::getInstance()->setRenderer(nullptr);
        backend.reset();
    }

    void listen() {
        testing_support::listenForInput(runEmptyScene(), heard);
        frames(1);
    }

    // Motion and button events are different members of SDL's event union, so only the one that
    // fits the type is filled in. Positions are window pixels with y down, and `button` is ignored
    // for a motion.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        backend->handleEvent(e);
    }

    // `repeat` is the mark SDL puts on the presses it sends while a key is held down.
    void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        backend->handleEvent(e);
    }

    // Carries no size or position. A test of resizing must change the real window first.
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        backend->handleEvent(e);
    }

    std::unique_ptr<eng::BackendSdl> backend;
    std::vector<std::string> heard;
    std::vector<std::string> holds;
    int pauseKeys = 0;
    int firstFramesShown = 0;
};

// The frame equals the design size, so the scale is 1 and only y turns over: window y 660 becomes
// 960 - 660 = 300. The right button pressed during the drag neither starts a second touch nor
// disturbs the first.
TEST_F(BackendSdlTest, LeftButtonDragIsOneTouchInDesignPoints) {
    ASSERT_EQ(eng::Director::getInstance()->getFrameSize(), eng::Size(540, 960));
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEMOTION, 270, 660);
    mouse(SDL_MOUSEBUTTONUP, 0, 960);
    mouse(SDL_MOUSEMOTION, 20, 20);  // released: no touch
    EXPECT_EQ(heard, (std::vector<std::string>{"began 270,480", "moved 270,300", "ended 0,0"}));
}

// The scale is the smaller of 1080 / 540 and 1080 / 960, that is 1.125. The area is 607.5 pixels
// wide and starts at 236.25, so window x 540 becomes (540 - 236.25) / 1.125 = 270. Window y 540 is
// 480 points from the top, which is design y 480.
TEST_F(BackendSdlTest, TouchesGoThroughTheLetterboxAfterAResize) {
    SDL_SetWindowSize(backend->getRendererSdl()->getWindow(), 1080, 1080);
    window(SDL_WINDOWEVENT_SIZE_CHANGED);
    eng::Director* director = eng::Director::getInstance();
    ASSERT_EQ(director->getFrameSize(), eng::Size(1080, 1080));
    mouse(SDL_MOUSEBUTTONDOWN, 540, 540);
    mouse(SDL_MOUSEBUTTONUP, 540, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"began 270,480", "ended 270,960"}));
}

// Escape and the Android back key arrive as the same key. Repeats of a held key are dropped, so
// each press gives one down and one up.
TEST_F(BackendSdlTest, OnlyTheBackAndEnterKeysReachTheGame) {
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, true, /*repeat=*/true);
    key(SDLK_ESCAPE, false);
    key(SDLK_AC_BACK, true);
    key(SDLK_AC_BACK, false);
    key(SDLK_a, true);
    key(SDLK_a, false);
    key(SDLK_SPACE, false);
    // Return and the keypad's Enter are one key, held or not.
    key(SDLK_RETURN, true);
    key(SDLK_RETURN, true, /*repeat=*/true);
    key(SDLK_RETURN, false);
    key(SDLK_KP_ENTER, true);
    key(SDLK_KP_ENTER, false);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"back down", "back up", "back down", "back up",
                                        "enter down", "enter up", "enter down", "enter up"}));
}

TEST_F(BackendSdlTest, PAndSpaceAndPauseAreThePauseKeyOnReleaseOnly) {
    for (SDL_Keycode k : {SDLK_p, SDLK_SPACE, SDLK_PAUSE}) {
        int before = pauseKeys;
        key(k, true);
        key(k, true, /*repeat=*/true);
        EXPECT_EQ(pauseKeys, before) << SDL_GetKeyName(k) << ": nothing until released";
        key(k, false);
        EXPECT_EQ(pauseKeys, before + 1) << SDL_GetKeyName(k);
    }
    // Escape released without a press still reaches the game as "back up", but it must not count
    // as a pause key.
    key(SDLK_ESCAPE, false);
    key(SDLK_q, false);
    EXPECT_EQ(pauseKeys, 3) << "only the pause keys";
    EXPECT_EQ(heard, (std::vector<std::string>{"back up"})) << "the game hears only the back key";
}

// F11 acts on the press, unlike the pause keys. If the release toggled too, the first check would
// find the window back in its old state.
TEST_F(BackendSdlTest, F11TogglesFullscreenWithoutReachingTheGame) {
    bool before = backend->isFullscreen();
    key(SDLK_F11, true);
    key(SDLK_F11, false);
    EXPECT_NE(backend->isFullscreen(), before);
    key(SDLK_F11, true);
    EXPECT_EQ(backend->isFullscreen(), before);
    EXPECT_TRUE(heard.empty());
}

// The two sources act as one hold: it begins with the first pressed and ends when the last is let
// go. Losing focus also ends it, since the button's release may never arrive. The traced calls are
// F down "hold", right button up "let go", right button down "hold", focus lost "let go".
TEST_F(BackendSdlTest, FAndTheRightButtonHoldOnceTogetherAndNeverReachTheGame) {
    key(SDLK_f, true);
    key(SDLK_f, true, /*repeat=*/true);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);
    key(SDLK_f, false);  // the button still holds
    mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // the release happens elsewhere
    EXPECT_EQ(holds, (std::vector<std::string>{"hold", "let go", "hold", "let go"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"background"}));
}

// Minimizing a window can bring both events of a pair, and so can restoring it. The second of each
// pair must change nothing, or the game would be paused or resumed twice.
TEST_F(BackendSdlTest, FocusChangesCallTheLifecycleOncePerChange) {
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(backend->isInBackground());
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(backend->isInBackground());
    EXPECT_EQ(heard, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(BackendSdlTest, GoingToTheBackgroundCancelsAHeldTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    mouse(SDL_MOUSEBUTTONUP, 270, 480);  // the lift after coming back belongs to no touch
    // Stops here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], "began 270,480");
    // Checks only how the line begins, so the position given with the cancel is left open. The
    // cancel must come before "background", so that the game has let go of the touch by the time
    // it is told.
    EXPECT_EQ(heard[1].rfind("cancelled", 0), 0u) << heard[1];
    EXPECT_EQ(heard[2], "background");
}

// Goes through SDL's own queue instead of handleEvent(), as pollEvents() is what reports the end.
// The first poll also takes whatever opening the window left in the queue.
TEST_F(BackendSdlTest, ClosingTheWindowEndsPolling) {
    EXPECT_TRUE(backend->pollEvents());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(backend->pollEvents());
}

TEST(BackendSdlSize, NoDesignSizeOpensNoWindowAndSaysWhy) {
    // The engine has no design size of its own: a window needs the game's.
    for (auto [width, height] : {std::pair{0, 0}, std::pair{540, 0}, std::pair{-1, 960}}) {
        // A new capture for each size, so a line logged for an earlier one cannot satisfy the
        // check.
        eng::LogCapture log;
        eng::BackendSdl::Definition definition;
        definition.width = width;
        definition.height = height;
        EXPECT_EQ(eng::BackendSdl::create(definition), nullptr) << width << " x " << height;
        EXPECT_TRUE(log.contains("no window without a design size")) << width << " x " << height;
    }
}

// The first call has no earlier frame to measure from and gives 1/60 s. After that the time is
// measured, but never given as more than a quarter of a second, so a long stall does not become
// one huge step.
TEST_F(BackendSdlTest, FrameTimeIsRealAndBounded) {
    float first = backend->frameDelta();
    EXPECT_FLOAT_EQ(first, 1.0f / 60.0f);
    backend->waitForNextFrame();
    float paced = backend->frameDelta();
    EXPECT_GT(paced, 0.0f);
    EXPECT_LE(paced, 0.25f);
}

// The desktop opens its sound device there: once, after the first frame and not before.
TEST_F(BackendSdlTest, TheFirstFrameShownIsToldOnceAfterThatFrame) {
    // The frame drawn in SetUp does not count, as it does not pass through the backend's wait. The
    // call comes from the wait after the first frame, so it shows up only once the loop goes on.
    EXPECT_EQ(firstFramesShown, 0);
    EXPECT_TRUE(eng::runOneFrame(*backend));
    EXPECT_EQ(firstFramesShown, 0) << "told before the frame's wait";
    EXPECT_EQ(eng::runFrames(*backend, 3), 3);
    EXPECT_EQ(firstFramesShown, 1);
    backend->waitForNextFrame();
    EXPECT_EQ(firstFramesShown, 1);
}

// Starting video reads no compose table (the game takes no typed text), but the name used
// for that must not outlive the start, and a table the player chose stays theirs.
TEST(BackendSdlStart, TheComposeTableNameIsTheSameAfterTheStartAsBefore) {
    const char* old = std::getenv("XCOMPOSEFILE");
    // Copied at once, because setenv() and unsetenv() may invalidate the pointer from getenv().
    // Afterwards `old` serves only to tell unset from set.
    std::string saved = old ? old : "";
    // The cast gives both entries the same type; a bare nullptr beside a string would leave the
    // list's type undeducible.
    for (const char* before : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before) {
            setenv("XCOMPOSEFILE", before, 1);
        } else {
            unsetenv("XCOMPOSEFILE");
        }
        eng::BackendSdl::Definition definition;
        definition.width = WINDOW_WIDTH;
        definition.height = WINDOW_HEIGHT;
        std::unique_ptr<eng::BackendSdl> backend = eng::BackendSdl::create(definition);
        ASSERT_NE(backend, nullptr);
        const char* after = std::getenv("XCOMPOSEFILE");
        if (before) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, before);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // value set here.
    if (old) {
        setenv("XCOMPOSEFILE", saved.c_str(), 1);
    } else {
        unsetenv("XCOMPOSEFILE");
    }
}

}  // namespace
