// The game's thread: work handed in from other threads waits for it and runs there, each once.
#include "engine/base/GameThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Checks which thread runs a task given to perform: the bound thread runs it inside the call,
// while work from another thread stays in a queue until runQueued empties it on the caller's
// thread. Binding and queue are static, shared by the whole process, so the fixture binds before
// each test and unbinds after it. The helper joins its thread before returning, so locals captured
// by reference can be read afterwards without a lock.
class GameThreadTest : public ::testing::Test {
protected:
    void SetUp() override { eng::GameThread::bindToCurrentThread(); }
    // The rest of the suite runs on one thread and never binds.
    void TearDown() override { eng::GameThread::unbind(); }

    /// Runs `work` on a thread of its own and waits for it.
    template <class Work>
    static void onAnotherThread(Work work) {
        std::thread other(work);
        other.join();
    }
};

TEST_F(GameThreadTest, WorkFromTheGameThreadRunsAtOnce) {
    int runs = 0;
    eng::GameThread::perform([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(eng::GameThread::queuedCount(), 0u);
    EXPECT_TRUE(eng::GameThread::isCurrent());
}

TEST_F(GameThreadTest, WorkFromAnotherThreadWaitsAndRunsOnTheGameThreadInOrderOnce) {
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    bool otherIsCurrent = true;
    onAnotherThread([&] {
        otherIsCurrent = eng::GameThread::isCurrent();
        for (int i = 0; i < 3; ++i) {
            // `i` is copied because the task runs after the loop and its thread have ended. The
            // two vectors belong to the test body, which outlives the queue run, so references to
            // them will do.
            eng::GameThread::perform([&order, &ranOn, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    EXPECT_FALSE(otherIsCurrent);
    EXPECT_TRUE(order.empty()) << "nothing runs on the thread that handed it in";
    EXPECT_EQ(eng::GameThread::queuedCount(), 3u);

    EXPECT_EQ(eng::GameThread::runQueued(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    EXPECT_EQ(eng::GameThread::runQueued(), 0u) << "each task runs once";
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(GameThreadTest, WorkHandedInWhileTheQueueRunsWaitsForTheNextRun) {
    int later = 0;
    onAnotherThread([&] {
        eng::GameThread::perform([&] {
            // On the game's thread now: this one runs at once, inside the first task.
            eng::GameThread::perform([&] { ++later; });
        });
    });
    // One, not two: the inner task runs inside the outer one and never enters the queue, so it is
    // not counted.
    EXPECT_EQ(eng::GameThread::runQueued(), 1u);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(eng::GameThread::queuedCount(), 0u);
}

TEST_F(GameThreadTest, ANewBindingOrADropForgetsTheWaitingWork) {
    int runs = 0;
    onAnotherThread([&] { eng::GameThread::perform([&] { ++runs; }); });
    eng::GameThread::dropQueued();
    EXPECT_EQ(eng::GameThread::runQueued(), 0u);
    onAnotherThread([&] { eng::GameThread::perform([&] { ++runs; }); });
    // Binding again, even to the same thread, is enough to empty the queue.
    eng::GameThread::bindToCurrentThread();
    EXPECT_EQ(eng::GameThread::runQueued(), 0u);
    EXPECT_EQ(runs, 0);
}

TEST_F(GameThreadTest, UnboundEveryThreadIsTheGames) {
    eng::GameThread::unbind();
    int runs = 0;
    bool otherIsCurrent = false;
    onAnotherThread([&] {
        otherIsCurrent = eng::GameThread::isCurrent();
        eng::GameThread::perform([&] { ++runs; });
    });
    EXPECT_TRUE(otherIsCurrent);
    EXPECT_EQ(runs, 1);
}

TEST_F(GameThreadTest, ThousandsHandedInWhileTheGameThreadRunsTheQueueAllRunOnce) {
    constexpr int TASKS = 10000;
    std::atomic<bool> done{false};
    int runs = 0;  // only the game's thread touches it
    std::thread other([&] {
        for (int i = 0; i < TASKS; ++i) eng::GameThread::perform([&runs] { ++runs; });
        done = true;
    });
    size_t ran = 0;
    while (!done) ran += eng::GameThread::runQueued();
    other.join();
    // The loop can leave with work still queued: tasks may arrive after its last runQueued and
    // before `done` is seen. Once the other thread is joined no more can come, so this run takes
    // the rest.
    ran += eng::GameThread::runQueued();
    EXPECT_EQ(ran, static_cast<size_t>(TASKS));
    EXPECT_EQ(runs, TASKS);
}

}  // namespace
