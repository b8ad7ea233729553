// Scheduler: update order, intervals, one-shots at the next tick, pausing with the scene.
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Node.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::EngineTest;

namespace {

// Steps the frame loop by hand and counts which callbacks the scheduler runs and in what order.
// Nodes register updates and keyed timers, frames() advances the clock, and the results land
// either in local counters or in this journal. The journal is shared by the file's tests, so the
// fixture empties it before each one; the fixture also starts an empty scene, because callbacks
// run only for nodes inside the running scene.
std::vector<std::string> journal;

class Recorder : public eng::Node {
public:
    static Recorder* create(const std::string& name) {
        auto* r = new Recorder();
        r->name = name;
        r->autorelease();
        return r;
    }
    // Writes the recorder's name instead of counting, so a test can compare the order across
    // several nodes.
    void update(float) override { journal.push_back(name); }
    std::string name;
};

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        scene = runEmptyScene();
    }
    eng::Scene* scene = nullptr;
};

TEST_F(SchedulerTest, UpdatesRunInSchedulingOrderNotTreeOrder) {
    // The tree order is a, b while the scheduling order is b, a, so the expected journal can only
    // come from the latter. The repeated call on a must neither add a second entry nor move it.
    Recorder* b = Recorder::create("b");
    Recorder* a = Recorder::create("a");
    scene->addChild(a);
    scene->addChild(b);
    b->scheduleUpdate();
    a->scheduleUpdate();
    a->scheduleUpdate();  // twice is once
    frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "b", "a"}));
}

TEST_F(SchedulerTest, UpdatesComeBeforeTimersInEachTick) {
    Recorder* r = Recorder::create("update");
    scene->addChild(r);
    // The timer is registered before the update on purpose: its running second shows that the kind
    // of callback decides, not the order of registration.
    r->schedule([](float) { journal.push_back("timer"); }, 0.0f, "t");
    r->scheduleUpdate();
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "timer"}));
}

TEST_F(SchedulerTest, OneShotWithDelayZeroRunsAtTheNextTickNeverInside) {
    eng::Node* node = eng::Node::create();
    scene->addChild(node);
    int runs = 0;
    // Scheduled from inside a tick: must wait for the next one.
    node->scheduleOnce([&](float) { node->scheduleOnce([&](float) { ++runs; }, 0.0f, "inner"); },
                       0.0f, "outer");
    frames(1);
    EXPECT_EQ(runs, 0);
    frames(1);
    EXPECT_EQ(runs, 1);
    frames(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyAgainKeepsOneEntry) {
    eng::Node* node = eng::Node::create();
    scene->addChild(node);
    int runs = 0;
    // Both callbacks raise the same counter, so the test pins down a single run without saying
    // which of the two survives.
    node->scheduleOnce([&](float) { ++runs; }, 0.0f, "go");
    node->scheduleOnce([&](float) { ++runs; }, 0.0f, "go");
    frames(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, DelaysAndIntervalsCountFrameTime) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        int frames;
        int expectedRuns;
    };
    // Frames last 1/60 s, so 1.05 s is 63 frames and 4 s is 240. Each time is tried on both sides
    // or at its exact frame, to catch rounding drift in the summed frame time. The repeat count
    // excludes the first run: 2 means 1 + 2 = 3 runs.
    const Case cases[] = {
        {"one-shot after 1.05 s waits 63 frames", 0, 0, 1.05f, 62, 0},
        {"one-shot after 1.05 s fires on frame 63", 0, 0, 1.05f, 63, 1},
        {"every 4 s fires on frames 240 and 480", 4.0f, eng::Scheduler::REPEAT_FOREVER, 0, 480, 2},
        {"every 4 s has not fired by frame 239", 4.0f, eng::Scheduler::REPEAT_FOREVER, 0, 239, 0},
        {"interval 0 fires every frame", 0, eng::Scheduler::REPEAT_FOREVER, 0, 10, 10},
        {"repeat 2 fires three times", 0, 2, 0, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the timers and scenes of the previous case, which would otherwise go on raising a
        // counter that has left its scope.
        eng::Director::getInstance()->reset();
        eng::Scene* s = runEmptyScene();
        int runs = 0;
        s->schedule([&](float) { ++runs; }, c.interval, c.repeat, c.delay, "t");
        frames(c.frames);
        EXPECT_EQ(runs, c.expectedRuns);
    }
}

TEST_F(SchedulerTest, NodeOutsideTheRunningSceneIsPaused) {
    Recorder* r = Recorder::create("r");
    // The node has no parent to hold it, and create() autoreleases it, so this reference keeps it
    // alive while it is outside the tree.
    r->retain();
    int timer = 0;
    r->scheduleUpdate();
    r->schedule([&](float) { ++timer; }, 0.0f, "t");
    frames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(timer, 0);
    scene->addChild(r);
    frames(1);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(timer, 1);
    // False leaves the node's schedules in place, so the silence that follows comes from pausing
    // and not from their removal.
    r->removeFromParentAndCleanup(false);
    frames(3);
    EXPECT_EQ(journal.size(), 1u);
    r->release();
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfAndOthers) {
    eng::Node* node = eng::Node::create();
    scene->addChild(node);
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            // "a" was scheduled first and runs first, so it removes "b" before its turn in the
            // same tick. That leaves b at 0, and the scheduler must cope with its entries
            // vanishing during the walk.
            ++a;
            node->unschedule("a");
            node->unschedule("b");
        },
        0.0f, "a");
    node->schedule([&](float) { ++b; }, 0.0f, "b");
    frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(SchedulerTest, StoppedFrameLoopTicksNothing) {
    int runs = 0;
    scene->schedule([&](float) { ++runs; }, 0.0f, "t");
    eng::Director::getInstance()->stopAnimation();
    // No tick reaches the timer while stopped, and the missed frames are not made up: five frames
    // after the restart give exactly five runs.
    frames(5);
    EXPECT_EQ(runs, 0);
    eng::Director::getInstance()->startAnimation();
    frames(5);
    EXPECT_EQ(runs, 5);
}

}  // namespace
