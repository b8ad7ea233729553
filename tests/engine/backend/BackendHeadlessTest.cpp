// The headless backend and the run loop: injected input, fixed frame time, stopped loops.
#include "engine/backend/BackendHeadless.h"
#include "engine/backend/RendererHeadless.h"
#include "engine/backend/RunLoop.h"
#include "engine/base/Clock.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include "support/EngineTest.h"
#include "support/InputLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture whose backend lives as long as one test. The director borrows the backend's renderer, so
// SetUp and TearDown must attach and detach it around the test body.
class BackendHeadlessTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Director::getInstance()->setRenderer(backend.getRenderer());
    }
    // The base class cleans up while the renderer is still attached. The director then lets go of
    // it before the backend member is destroyed, and the clock seed is cleared because it is
    // global and would carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::clearClockSeed();
    }

    // A layer in a running scene that writes down every touch and key it hears.
    eng::Layer* runListeningLayer() {
        eng::Layer* layer = testing_support::listenForInput(runEmptyScene(), heard);
        frames(1);  // the scene is entered and its listeners live
        return layer;
    }

    eng::BackendHeadless backend;
    std::vector<std::string> heard;
};

// No frame runs between an injection and its check, so this fails if the backend queues input
// until the next tick. Coordinates come out as they went in, since injected positions are already
// design points.
TEST_F(BackendHeadlessTest, InjectedTouchesAndKeysArriveAtOnceInDesignPoints) {
    runListeningLayer();
    backend.injectTouch(eng::TouchPhase::Began, eng::Vec2(270, 300));
    EXPECT_EQ(heard, std::vector<std::string>{"began 270,300"}) << "delivered before any frame";
    backend.injectTouch(eng::TouchPhase::Moved, eng::Vec2(250, 200));
    backend.injectTouch(eng::TouchPhase::Ended, eng::Vec2(240, 150));
    backend.injectKey(eng::KeyCode::BACK, true);
    backend.injectKey(eng::KeyCode::BACK, false);
    EXPECT_EQ(heard, (std::vector<std::string>{"began 270,300", "moved 250,200", "ended 240,150",
                                               "back down", "back up"}));
}

TEST_F(BackendHeadlessTest, UsesTheHeadlessRendererUnlessGivenOne) {
    EXPECT_NE(dynamic_cast<eng::RendererHeadless*>(backend.getRenderer()), nullptr);
    auto own = std::make_unique<eng::RendererHeadless>(64, 32);
    // The address is taken before the move, as own is empty afterwards.
    eng::Renderer* raw = own.get();
    eng::BackendHeadless withRenderer(std::move(own));
    EXPECT_EQ(withRenderer.getRenderer(), raw);
    EXPECT_TRUE(withRenderer.pollEvents());
}

// The frame time follows the director's interval instead of a measured clock, which makes headless
// runs repeatable; a new interval counts from the next call.
TEST_F(BackendHeadlessTest, FrameTimeIsTheAnimationInterval) {
    EXPECT_FLOAT_EQ(backend.frameDelta(), 1.0f / 60.0f);
    eng::Director::getInstance()->setAnimationInterval(1.0 / 30.0);
    EXPECT_FLOAT_EQ(backend.frameDelta(), 1.0f / 30.0f);
}

TEST_F(BackendHeadlessTest, RunFramesTicksEachFrameOnceAndAdvancesTheClockOnce) {
    runEmptyScene();
    eng::Director* director = eng::Director::getInstance();
    eng::setClockSeed(1000);
    // Compared as a difference, so ticks from before this point don't matter.
    unsigned before = director->getTotalFrames();
    EXPECT_EQ(eng::runFrames(backend, 120), 120);
    EXPECT_EQ(director->getTotalFrames() - before, 120u);
    // 120 frames of 1/60 second make 2 seconds, and the seed of 1000 thus becomes 1002 below. The
    // tolerance covers rounding from adding up 1/60; a clock advanced twice per frame would show 4
    // seconds.
    EXPECT_NEAR(eng::simulatedSeconds(), 2.0, 1e-4);
    EXPECT_EQ(eng::timeOfDay(), 1002);
    auto* renderer = static_cast<eng::RendererHeadless*>(backend.getRenderer());
    EXPECT_EQ(renderer->presentedFrames(), 120);
}

// Stopping the animation doesn't end the loop: runFrames still goes through all 30 frames and
// reports them, but timers and the simulated clock stand still until startAnimation.
TEST_F(BackendHeadlessTest, AStoppedLoopRunsFramesButTicksNothing) {
    eng::Scene* scene = runEmptyScene();
    int updates = 0;
    scene->schedule([&updates](float) { ++updates; }, 0.0f, "count");
    eng::Director* director = eng::Director::getInstance();
    eng::setClockSeed(0);
    director->stopAnimation();
    EXPECT_EQ(eng::runFrames(backend, 30), 30);
    EXPECT_EQ(updates, 0);
    // Exact comparison is fine here, because no time at all may have been added since the seed.
    EXPECT_EQ(eng::simulatedSeconds(), 0.0);
    director->startAnimation();
    eng::runFrames(backend, 3);
    EXPECT_GE(updates, 2);  // a fresh timer may start counting on the following tick
}

TEST_F(BackendHeadlessTest, EndingTheDirectorStopsTheLoop) {
    eng::Scene* scene = runEmptyScene();
    int ticks = 0;
    scene->schedule(
        [&ticks](float) {
            if (++ticks == 10) eng::Director::getInstance()->end();
        },
        0.0f, "end");
    // A negative count sets no frame limit, so only the director's end() in the tenth tick brings
    // this call back.
    long ran = eng::runFrames(backend, -1);
    EXPECT_EQ(ticks, 10);
    // Leaves two frames of slack over the ten ticks, for a timer that starts a tick late and for
    // the frame in which the loop notices the end.
    EXPECT_LE(ran, 12);
    EXPECT_EQ(eng::runFrames(backend, 5), 0) << "an ended director runs no more frames";
}

TEST_F(BackendHeadlessTest, OneFrameAtATimeTicksLikeTheLoopAndReportsTheEnd) {
    eng::Scene* scene = runEmptyScene();
    int ticks = 0;
    scene->schedule(
        [&ticks](float) {
            if (++ticks == 5) eng::Director::getInstance()->end();
        },
        0.0f, "end");
    eng::Director* director = eng::Director::getInstance();
    unsigned before = director->getTotalFrames();
    // Counts the frames that asked for another one. The frame that returns false isn't counted,
    // and the limit of 20 keeps a loop that misses the end from hanging the test.
    int kept = 0;
    while (eng::runOneFrame(backend) && kept < 20) ++kept;
    EXPECT_EQ(ticks, 5);
    EXPECT_LE(kept, 6) << "the frame that ended the director asks for no more";
    // Frame count once the loop is over; the extra runOneFrame call below must return false and
    // leave it unchanged.
    unsigned ran = director->getTotalFrames() - before;
    EXPECT_FALSE(eng::runOneFrame(backend));
    EXPECT_EQ(director->getTotalFrames() - before, ran) << "an ended director ticks no more";
}

}  // namespace
