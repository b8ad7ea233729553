// Director: replace through a fade (a scene of its own), push and pop pausing, the letterbox.
#include "engine/backend/RendererSoftware.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using eng::Director;
using testing_support::EngineTest;

namespace {

// Steps the Director frame by frame and checks which scene runs, which waits and which is cleaned
// up after replace, push, pop and reset, and how frame pixels map to design points. Replaces and
// pushes asked for between frames are applied by the next tick, so the tests ask, step with
// frames(), then look. The scenes record what happened to them: one counts its updates, the other
// notes whether it was entered and whether its timer is still scheduled. The Director is one
// shared instance, so a test that needs a clean start calls reset.
class CountingScene : public eng::Scene {
public:
    static CountingScene* create() {
        auto* s = new CountingScene();
        s->init();
        // Without this the scheduler would not call update, and the count would stay at zero
        // however many frames pass.
        s->scheduleUpdate();
        s->autorelease();
        return s;
    }
    void update(float) override { ++updates; }
    int updates = 0;
};

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, FadeIsASceneOfItsOwnAndBothScenesWaitWhileItRuns) {
    Director* director = Director::getInstance();
    CountingScene* first = CountingScene::create();
    director->runWithScene(first);
    frames(1);
    EXPECT_EQ(first->updates, 1);

    CountingScene* second = CountingScene::create();
    // The test holds its own reference so that `second` can be read to the end, whatever the fade
    // and the director let go of. The release on the last line pairs with it.
    second->retain();
    director->replaceScene(eng::TransitionFade::create(0.5f, second));
    frames(1);  // the fade takes over at the end of this tick
    ASSERT_NE(dynamic_cast<eng::TransitionFade*>(director->getRunningScene()), nullptr);
    // Read only after the fade has taken over, since the tick that makes the change may still
    // update the old scene first.
    int firstBefore = first->updates;
    // These twenty frames end inside the 0.5 s fade, and the fifteen below carry it past its end.
    // A different fade length needs both counts looked at again.
    frames(20);
    EXPECT_EQ(first->updates, firstBefore);
    EXPECT_EQ(second->updates, 0);
    EXPECT_FALSE(second->isRunning());

    frames(15);  // 0.5 s has passed: the new scene runs in the fade's place
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    int secondBefore = second->updates;
    frames(1);
    EXPECT_EQ(second->updates, secondBefore + 1);
    second->release();
}

TEST_F(DirectorTest, TheOverlayRunsOverEverySceneUntilItIsTakenAway) {
    Director* director = Director::getInstance();
    director->runWithScene(CountingScene::create());
    CountingScene* overlay = CountingScene::create();
    overlay->retain();
    director->setOverlay(overlay);
    EXPECT_TRUE(overlay->isRunning());
    frames(2);
    EXPECT_EQ(overlay->updates, 2);

    // Through a fade and in the next scene alike.
    director->replaceScene(eng::TransitionFade::create(0.5f, CountingScene::create()));
    frames(40);
    // The 2 frames before the change plus these 40, which cover both the fade and the scene after
    // it: the overlay missed none.
    EXPECT_EQ(overlay->updates, 42);
    EXPECT_EQ(director->getOverlay(), overlay);

    director->reset();
    EXPECT_EQ(director->getOverlay(), nullptr);
    EXPECT_FALSE(overlay->isRunning());
    // The one reference left is the test's own retain, which is what allows the overlay to be read
    // after the reset.
    EXPECT_EQ(overlay->getReferenceCount(), 1u) << "the director let go of it";
    overlay->release();
}

TEST_F(DirectorTest, PushPausesTheSceneBelowAndPopResumesIt) {
    Director* director = Director::getInstance();
    CountingScene* game = CountingScene::create();
    director->runWithScene(game);
    CountingScene* dialog = CountingScene::create();
    director->pushScene(dialog);
    frames(1);
    // The push is applied by the frame above, so the count is taken once the dialog is already on
    // top.
    int gameBefore = game->updates;
    frames(10);
    EXPECT_EQ(game->updates, gameBefore);
    EXPECT_EQ(director->getRunningScene(), dialog);
    EXPECT_EQ(director->getSceneStackSize(), 2u);

    director->popScene();
    frames(1);
    EXPECT_EQ(director->getRunningScene(), game);
    frames(10);
    // At least ten, not exactly ten: the frame that applies the pop may already update the resumed
    // scene as well.
    EXPECT_GE(game->updates, gameBefore + 10);
}

TEST_F(DirectorTest, ShowAllLetterboxesAndMapsPixelsToDesignPoints) {
    struct Case {
        int frameW, frameH;
        float scale, offX, offY;
    };
    // The scale is the smaller of the two ratios, and the space left over is split evenly. For 900
    // x 900 the ratios are 900/400 = 2.25 and 900/800 = 1.125, so the design is 450 pixels wide
    // and each side bar is (900 - 450) / 2 = 225. For 400 x 1000 the scale is 1 and the bars are
    // (1000 - 800) / 2 = 100.
    const Case cases[] = {
        {400, 800, 1.0f, 0, 0},
        {800, 1600, 2.0f, 0, 0},
        {900, 900, 1.125f, 225.0f, 0},  // bars left and right
        {400, 1000, 1.0f, 0, 100},      // bars above and below
    };
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(400, 800, eng::ResolutionPolicy::SHOW_ALL);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH);
        director->setFrameSize(c.frameW, c.frameH);
        eng::Viewport v = director->getViewport();
        EXPECT_NEAR(v.scale, c.scale, 1e-4f);
        EXPECT_NEAR(v.offsetX, c.offX, 1e-3f);
        EXPECT_NEAR(v.offsetY, c.offY, 1e-3f);
        // The bars add nothing to the visible area: it stays the design size whatever the shape of
        // the frame.
        EXPECT_EQ(director->getVisibleSize(), eng::Size(400, 800));
        // The frame's top-left inside the letterbox is design (0, 800).
        eng::Vec2 p = director->convertFrameToDesign(c.offX, c.offY);
        EXPECT_NEAR(p.x, 0, 1e-3f);
        EXPECT_NEAR(p.y, 800, 1e-3f);
    }
}

TEST_F(DirectorTest, WithoutADesignSizeTheDesignAreaIsTheFrame) {
    Director* director = Director::getInstance();
    director->reset();
    // Nothing set yet: no size of anyone's, and a viewport of a point a pixel.
    EXPECT_EQ(director->getVisibleSize(), eng::Size());
    EXPECT_EQ(director->getViewport().scale, 1.0f);
    director->setFrameSize(300, 200);
    EXPECT_EQ(director->getVisibleSize(), eng::Size(300, 200));
    EXPECT_EQ(director->getWinSize(), eng::Size(300, 200));
    eng::Viewport v = director->getViewport();
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_EQ(v.offsetX, 0.0f);
    EXPECT_EQ(v.offsetY, 0.0f);
    EXPECT_EQ(v.designHeight, 200.0f);
    // Frame rows count down from the top and design y counts up from the bottom, so row 0 of a
    // 200-pixel frame is y = 200.
    eng::Vec2 p = director->convertFrameToDesign(10, 0);
    EXPECT_NEAR(p.x, 10, 1e-4f);
    EXPECT_NEAR(p.y, 200, 1e-4f);

    // A design size set, then dropped by a reset: the engine keeps none of its own.
    director->setDesignResolutionSize(100, 100, eng::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director->getVisibleSize(), eng::Size(100, 100));
    // The reset drops the frame size along with the design size, so the visible size does not fall
    // back to the 300 x 200 frame.
    director->reset();
    EXPECT_EQ(director->getVisibleSize(), eng::Size());
    EXPECT_EQ(director->getFrameSize(), eng::Size());
}

// A scene that remembers whether it ever ran and keeps a timer of its own until cleaned up.
class WatchedScene : public eng::Scene {
public:
    static WatchedScene* create() {
        auto* s = new WatchedScene();
        s->init();
        // The timer does nothing when it fires. It is there to be found in the scheduler under
        // this scene, which is how cleanedUp tells whether the scene's timers were removed.
        s->schedule([](float) {}, 1.0f, "own");
        s->autorelease();
        return s;
    }
    void onEnter() override {
        eng::Scene::onEnter();
        entered = true;
    }
    bool cleanedUp() const {
        // Asks the scheduler rather than a flag, so it also answers for a scene that was never
        // entered. The scene must still be alive when asked.
        return !Director::getInstance()->getScheduler()->isScheduled("own", this);
    }
    bool entered = false;
};

TEST_F(DirectorTest, ChangesOfOneFrameGapApplyInOrderAndAReplaceCancelsWaitingPushes) {
    using Scenes = std::map<std::string, WatchedScene*>;
    using Cancels = std::vector<std::string>;
    struct Case {
        const char* what;
        bool dialogShowing;  // "dialog" is pushed over "base" and shown before the gap
        std::function<void(Scenes&, Cancels&)> gap;
        const char* running;
        size_t depth;
        Cancels cancelled;
        std::vector<const char*> neverShown;  // and cleaned up
        std::vector<const char*> cleaned;     // ran before and were let go
        const char* waiting = nullptr;        // under the running scene, not shown yet
    };
    Director* director = Director::getInstance();
    // The callback is how a push learns that it was dropped before showing. It writes to the
    // case's log by reference, so that log has to outlive the case's pushes.
    auto push = [director](Scenes& s, Cancels& log, const char* name) {
        director->pushScene(s[name], [&log, name] { log.push_back(name); });
    };
    const Case cases[] = {
        {"push then replace: the replace takes the base's place, the push is cancelled",
         false,
         [&](Scenes& s, Cancels& log) {
             push(s, log, "video");
             director->replaceScene(s["next"]);
         },
         "next",
         1,
         {"video"},
         {"video"},
         {"base"}},
        {"two pushes then replace: both cancelled, in the order asked",
         false,
         [&](Scenes& s, Cancels& log) {
             push(s, log, "video");
             push(s, log, "dialog");
             director->replaceScene(s["next"]);
         },
         "next",
         1,
         {"video", "dialog"},
         {"video", "dialog"},
         {"base"}},
        {"replace then push: the push shows over the new scene",
         false,
         [&](Scenes& s, Cancels& log) {
             director->replaceScene(s["next"]);
             // Base is replaced by next and video goes on top, which makes a depth of 2. Next sits
             // below without having been entered, yet it must keep its timer because it will show
             // later.
             push(s, log, "video");
         },
         "video",
         2,
         {},
         {},
         {"base"},
         "next"},
        {"push then pop: nothing changes, the push is told it never showed",
         false,
         [&](Scenes& s, Cancels& log) {
             push(s, log, "video");
             // The pop takes back the waiting push and leaves the base alone: the depth stays 1.
             // Had it taken the base, the last scene would be gone and the loop would end.
             director->popScene();
         },
         "base",
         1,
         {"video"},
         {"video"},
         {}},
        {"pop then push: the popped dialog is let go, the push shows",
         true,
         [&](Scenes& s, Cancels& log) {
             director->popScene();
             // The depth goes from 2 to 1 with the pop and back to 2 with the push, so base stays
             // at the bottom throughout.
             push(s, log, "video");
         },
         "video",
         2,
         {},
         {},
         {"dialog"}},
        {"replace then replace: the first new scene never shows",
         false,
         [&](Scenes& s, Cancels&) {
             director->replaceScene(s["video"]);
             // The first new scene came from a replace, not a push, so the cancel log stays empty
             // although that scene is dropped and cleaned up.
             director->replaceScene(s["next"]);
         },
         "next",
         1,
         {},
         {"video"},
         {"base"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        director->reset();
        Scenes scenes;
        // Holds a reference to each scene for the length of the case, so the checks can still read
        // the ones the director has let go of.
        std::vector<eng::RefPtr<WatchedScene>> keep;
        for (const char* name : {"base", "dialog", "video", "next"}) {
            scenes[name] = WatchedScene::create();
            keep.emplace_back(scenes[name]);
        }
        director->runWithScene(scenes["base"]);
        if (c.dialogShowing) director->pushScene(scenes["dialog"]);
        frames(1);
        Cancels cancelled;
        // The changes are all asked for between two ticks, and the single frame below has to
        // settle them together.
        c.gap(scenes, cancelled);
        frames(1);
        EXPECT_EQ(director->getRunningScene(), scenes[c.running]);
        EXPECT_EQ(director->getSceneStackSize(), c.depth);
        EXPECT_FALSE(director->hasPendingScene());
        EXPECT_FALSE(director->hasPendingPush());
        EXPECT_EQ(cancelled, c.cancelled);
        for (const char* name : c.neverShown) {
            EXPECT_FALSE(scenes[name]->entered) << name;
            EXPECT_TRUE(scenes[name]->cleanedUp()) << name;
        }
        for (const char* name : c.cleaned) {
            EXPECT_FALSE(scenes[name]->isRunning()) << name;
            EXPECT_TRUE(scenes[name]->cleanedUp()) << name;
        }
        EXPECT_FALSE(scenes[c.running]->cleanedUp());
        if (c.waiting) {
            EXPECT_FALSE(scenes[c.waiting]->entered);
            EXPECT_FALSE(scenes[c.waiting]->cleanedUp()) << "it shows once the push above pops";
        }
        frames(1);
        EXPECT_EQ(cancelled, c.cancelled) << "each cancelled push is told once";
    }
}

// A mark over every screen: drawn after the running scene, whichever runs, until a reset.
TEST_F(DirectorTest, TheOverlayIsDrawnOverEveryScene) {
    Director* director = Director::getInstance();
    eng::RendererSoftware renderer(540, 960);
    director->setRenderer(&renderer);
    director->setFrameSize(540, 960);
    auto sceneOfColour = [](const eng::Color4B& colour) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(colour, 540, 960));
        return scene;
    };
    // A green square in the bottom left corner, over whatever scene runs.
    eng::Node* mark = eng::LayerColor::create(eng::Color4B(0, 255, 0, 255), 100, 100);
    director->setOverlay(mark);
    EXPECT_EQ(director->getOverlay(), mark);
    auto colourAt = [&](int x, int y) {
        eng::Image frame;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a lambda that returns one.
        EXPECT_TRUE(renderer.readFrame(frame));
        eng::Color4B c = frame.pixel(x, y);
        return std::vector<int>{c.r, c.g, c.b};
    };
    director->runWithScene(sceneOfColour(eng::Color4B(255, 0, 0, 255)));
    frames(1);
    // Image rows count from the top, so row 910 of 960 lies about 50 points above the bottom,
    // inside the 100 x 100 mark. The point (270, 480) is the middle of the frame, well outside it.
    EXPECT_EQ(colourAt(50, 910), (std::vector<int>{0, 255, 0})) << "the mark, over the scene";
    EXPECT_EQ(colourAt(270, 480), (std::vector<int>{255, 0, 0})) << "the scene elsewhere";
    director->pushScene(sceneOfColour(eng::Color4B(0, 0, 255, 255)));
    frames(1);
    EXPECT_EQ(colourAt(50, 910), (std::vector<int>{0, 255, 0})) << "and over the next one";
    EXPECT_EQ(colourAt(270, 480), (std::vector<int>{0, 0, 255}));

    director->reset();
    EXPECT_EQ(director->getOverlay(), nullptr) << "a reset lets go of it";
    // The renderer is a local of this test, so the director has to forget it before it goes out of
    // scope.
    director->setRenderer(nullptr);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheLoop) {
    Director* director = Director::getInstance();
    director->runWithScene(eng::Scene::create());
    // No frame runs before the check: popping the only scene ends the loop at once, not at the
    // next tick.
    director->popScene();
    EXPECT_TRUE(director->isEnded());
}

}  // namespace
