// Whole round frames: the game layer's update, the HUD's, and the six physics sub-steps, with
// many balls in flight; the same scene stepped by the physics library alone (its best index) and
// by a solver made for it alone (the floor); and the round scene's world stepped alone.
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"

#include "BareRound.h"
#include "BenchFailures.h"
#include "BusyRound.h"
#include "FloorSolver.h"
#include "GoalTable.h"
#include "app/GameScene.h"
#include "game/GameRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// Frames between relaunches: balls land, and landed balls cost nothing.
constexpr int STRETCH_FRAMES = 30;

// The round frames as the benches here have always measured them: a renderer that keeps no
// picture.
struct RoundFixture : BusyRound {
    explicit RoundFixture(int ballCount)
        : BusyRound(ballCount, std::make_unique<eng::RendererHeadless>()) {}
    /// Where the round lands a ball that meets a wall.
    float landingY() const { return run->ballLineOffset + 110.0f; }
};

// A bench's round must start as every other bench's of as many balls, or their figures do not
// compare.
bool startsAsBefore(benchmark::State& state, const BusyRound& fixture) {
    std::string why;
    if (fixture.startsAsBefore(why)) return true;
    BenchFailures::fail(state, why);
    return false;
}

// Times a whole stretch in one call, so the cost of calling through std::function is paid once per
// stretch and not per frame.
double secondsOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double nsPerBallStep(double seconds, double frames, int balls) {
    return 1e9 * seconds / (frames * balls * GameScene::PHYSICS_SUB_STEPS);
}

// Counts what the round hears, ignoring ball meetings as the round does (so the world keeps
// filtering them).
void countContacts(RoundFixture& fixture, long& contacts) {
    auto* counter = eng::EventListenerPhysicsContact::create();
    counter->setIgnoresSameNegativeGroup(true);
    counter->onContactBegin = [&contacts](eng::PhysicsContact&) {
        ++contacts;
        return true;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        counter, fixture.run);
}

// --- scaling: the round's whole frame, and the floor, per ball ------------------------------

// The ball counts a frame's cost is measured at, from one ball to the goal's ten thousand.
void everyBallCount(benchmark::internal::Benchmark* bench) {
    for (int balls : {1, 10, 100, 300, 1000, 3000, 10000}) bench->Arg(balls);
}

// A whole frame of a round as the director runs it (actions, updates, physics, drawing calls).
void BM_RoundFrame(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    RoundFixture fixture(balls);
    if (!startsAsBefore(state, fixture)) return;
    eng::Director* director = eng::Director::getInstance();
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        if (++frame % STRETCH_FRAMES == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        seconds += secondsOf([&] { director->mainLoop(1.0f / 60.0f); });
    }
    const double ns = nsPerBallStep(seconds, static_cast<double>(state.iterations()), balls);
    std::printf("round frame, %5d balls: %.1f ns per ball per sub-step\n", balls, ns);
    GoalTable::noteRoundFrame(balls, ns);
    state.counters["balls"] = balls;
    state.counters["ns/ball/substep"] = ns;
}
BENCHMARK(BM_RoundFrame)->Apply(everyBallCount)->Unit(benchmark::kMillisecond);

// The floor: the same start (the round's own, copied at each relaunch) stepped by a solver made
// for this scene alone. It must keep every ball in the field and out of the bricks.
void BM_FloorFrame(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    RoundFixture fixture(balls);
    if (!startsAsBefore(state, fixture)) return;
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    double seconds = 0;
    long frames = 0;
    long contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.relaunch();
        FloorSolver floor(*world, fixture.landingY());
        state.ResumeTiming();
        seconds += secondsOf([&] {
            for (int f = 0; f < STRETCH_FRAMES; ++f) floor.frame();
        });
        frames += STRETCH_FRAMES;
        contacts += floor.contacts();
        const std::string wrong = floor.whatIsWrong();
        if (!wrong.empty()) {
            BenchFailures::fail(state, wrong);
            return;
        }
    }
    const double ns = nsPerBallStep(seconds, static_cast<double>(frames), balls);
    std::printf("floor frame, %5d balls: %.1f ns per ball per sub-step, %.1f contacts a frame\n",
                balls, ns, static_cast<double>(contacts) / static_cast<double>(frames));
    GoalTable::noteFloorFrame(balls, ns);
    state.counters["balls"] = balls;
    state.counters["ns/ball/substep"] = ns;
}
BENCHMARK(BM_FloorFrame)->Apply(everyBallCount)->Unit(benchmark::kMillisecond);

// The round scene's world alone: six sub-steps of 1/360 s, the part that grows with the balls.
void BM_RoundWorldStep(benchmark::State& state) {
    RoundFixture fixture(static_cast<int>(state.range(0)));
    if (!startsAsBefore(state, fixture)) return;
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % STRETCH_FRAMES == 0) {
            state.PauseTiming();
            fixture.relaunch();
            state.ResumeTiming();
        }
        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i) world->step(GameScene::PHYSICS_STEP);
    }
    state.counters["balls"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RoundWorldStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// --- the round against the bare library ------------------------------------------------------
//
// One run, one core: stretches of the round (whole frames, the gated figure; and, apart, its
// world stepped alone) against the library on a copy of the same start, with each of its two
// indexes and each way of treating ball meetings. The round is held to whichever index is
// faster at that count. Every case builds its own round from a fresh engine, so each starts
// from the same state whatever ran before it.

constexpr int STRETCHES = 6;
// The round and the library play the same scene, but the round's own rules (landing snaps a
// ball onto the line, a flat bounce off a wall is steepened) bend a few paths: the contacts
// they count may differ by this share, no more, or they are not measuring the same work.
constexpr double CONTACTS_TOLERANCE = 0.05;

struct BareRun {
    const char* name;
    BareRound::Index index;
    BareRound::BallMeetings meetings;
    double seconds = 0;
    long contacts = 0;
};

void BM_RoundVsBare(benchmark::State& state) {
    const bool spread = state.range(0) == 1;
    const int ballCount = static_cast<int>(state.range(1));
    const char* sceneName = spread ? "spread" : "busy";
    const BusyRound::Spread where =
        spread ? BusyRound::Spread::WHOLE_FIELD : BusyRound::Spread::LOWER_FIELD;
    RoundFixture fixture(ballCount);
    if (!startsAsBefore(state, fixture)) return;
    eng::Director* director = eng::Director::getInstance();
    eng::PhysicsWorld* world = fixture.scene->getPhysicsWorld();
    long roundContacts = 0;
    countContacts(fixture, roundContacts);
    director->mainLoop(1.0f / 60.0f);

    BareRun bare[] = {
        {"hash filtered", BareRound::Index::HASH, BareRound::BallMeetings::FILTERED},
        {"tree filtered", BareRound::Index::TREE, BareRound::BallMeetings::FILTERED},
        {"hash reported", BareRound::Index::HASH, BareRound::BallMeetings::REPORTED},
        {"tree reported", BareRound::Index::TREE, BareRound::BallMeetings::REPORTED},
    };
    double stepSeconds = 0, frameSeconds = 0;
    long stepFrames = 0, wholeFrames = 0;
    for (auto _ : state) {
        for (int stretch = 0; stretch < STRETCHES; ++stretch) {
            const bool whole = stretch % 2 == 0;
            fixture.relaunch(where);
            for (BareRun& run : bare) {
                BareRound copy(*world, run.index, run.meetings, fixture.landingY());
                run.seconds += secondsOf([&] {
                    for (int f = 0; f < STRETCH_FRAMES; ++f) copy.frame();
                });
                run.contacts += copy.contacts();
            }
            if (whole) {
                frameSeconds += secondsOf([&] {
                    for (int f = 0; f < STRETCH_FRAMES; ++f) director->mainLoop(1.0f / 60.0f);
                });
                wholeFrames += STRETCH_FRAMES;
            } else {
                stepSeconds += secondsOf([&] {
                    for (int f = 0; f < STRETCH_FRAMES; ++f) {
                        for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i)
                            world->step(GameScene::PHYSICS_STEP);
                    }
                });
                stepFrames += STRETCH_FRAMES;
            }
        }
    }
    const double frames = static_cast<double>(wholeFrames + stepFrames);
    const double bareFrames = static_cast<double>(state.iterations()) * STRETCHES * STRETCH_FRAMES;
    const double perFrame = 1000.0 * frameSeconds / static_cast<double>(wholeFrames);
    const double perStep = 1000.0 * stepSeconds / static_cast<double>(stepFrames);
    double bestFiltered = 1e30, bestReported = 1e30;
    const char* bestFilteredName = "";
    for (const BareRun& run : bare) {
        const double ms = 1000.0 * run.seconds / bareFrames;
        if (run.meetings == BareRound::BallMeetings::FILTERED && ms < bestFiltered) {
            bestFiltered = ms;
            bestFilteredName = run.name;
        }
        if (run.meetings == BareRound::BallMeetings::REPORTED)
            bestReported = std::min(bestReported, ms);
    }
    const double heard = static_cast<double>(roundContacts) / frames;
    std::printf("round vs bare, %s, %5d balls: whole frame %.4f ms (world %.4f ms) | bare",
                sceneName, ballCount, perFrame, perStep);
    for (const BareRun& run : bare)
        std::printf(" %s %.4f ms", run.name, 1000.0 * run.seconds / bareFrames);
    std::printf(
        " | frame / best filtered (%s) %.2fx, frame / best reported %.2fx, world / best "
        "filtered %.2fx | contacts a frame: round %.1f, bare",
        bestFilteredName, perFrame / bestFiltered, perFrame / bestReported, perStep / bestFiltered,
        heard);
    for (const BareRun& run : bare)
        std::printf(" %.1f", static_cast<double>(run.contacts) / bareFrames);
    std::printf("\n");
    // The comparison holds only while both play the same scene.
    for (const BareRun& run : bare) {
        const double theirs = static_cast<double>(run.contacts) / bareFrames;
        if (std::fabs(heard - theirs) > CONTACTS_TOLERANCE * std::max(theirs, 1.0) + 0.5) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "round vs bare, %s, %d balls: the round counted %.1f contacts a frame, "
                          "the library (%s) %.1f",
                          sceneName, ballCount, heard, run.name, theirs);
            BenchFailures::fail(state, why);
            return;
        }
    }
    GoalTable::noteAgainstBare(sceneName, ballCount, perFrame / bestFiltered);
    state.counters["frame/best_filtered"] = perFrame / bestFiltered;
    state.counters["frame/best_reported"] = perFrame / bestReported;
    state.counters["world/best_filtered"] = perStep / bestFiltered;
}
BENCHMARK(BM_RoundVsBare)
    ->ArgNames({"spread", "balls"})
    ->ArgsProduct({{0, 1}, {1, 100, 300, 1000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
