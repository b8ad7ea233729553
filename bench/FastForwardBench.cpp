// One shown frame of a round with 300 balls in flight, at 1x (the anchor) and at 2x and 4x
// fast-forward: the shown frame runs that many whole game frames (actions, updates, six physics
// sub-steps each) and draws once, through the real off-screen renderer. A shown frame must fit
// 16 ms on one core.
#include "engine/backend/RendererSoftware.h"
#include "engine/backend/RunLoop.h"
#include "engine/director/Director.h"

#include "BusyRound.h"
#include "ReferenceFrames.h"
#include "common/FastForward.h"
#include "data/Settings.h"
#include "game/GameRun.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int BALLS = 300;

struct FastRound : BusyRound {
    FastRound(int speed, std::unique_ptr<eng::Renderer> renderer)
        : BusyRound(BALLS, std::move(renderer), [this, speed] {
              Settings::Values values;
              values.defaultSpeed = speed;
              context->settings().set(values);
          }) {
        FastForward* fastForward = &context->fastForward();
        eng::setFrameBatch(
            [fastForward](int framesRun) { return fastForward->runAnother(framesRun); });
    }

    ~FastRound() { eng::setFrameBatch(nullptr); }
};

// The first shown frame, read back.
eng::Image firstShownFrame(FastRound& round) {
    eng::runOneFrame(*round.backend);
    eng::Image frame;
    round.backend->getRenderer()->readFrame(frame);
    return frame;
}

// One shown frame at the given speed: `speed` game frames, one draw.
void BM_FastForwardShownFrame(benchmark::State& state) {
    int speed = static_cast<int>(state.range(0));
    const std::string scene = "the first shown frame at " + std::to_string(speed) + "x";
    const eng::Image& reference = ReferenceFrames::of(scene, [speed] {
        FastRound round(speed, std::make_unique<eng::RendererSoftware>(540, 960));
        return firstShownFrame(round);
    });
    // A window's frame where GL would only be rasterised by the processor: the game's filler.
    FastRound round(speed, std::make_unique<eng::RendererSoftware>(540, 960));
    if (!ReferenceFrames::check(state, scene, "the software renderer", reference,
                                firstShownFrame(round))) {
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    unsigned gameFrames = 0;
    int shown = 0;
    for (auto _ : state) {
        if (++shown % 8 == 0) {
            state.PauseTiming();
            round.relaunch();
            state.ResumeTiming();
        }
        unsigned before = director->getTotalFrames();
        eng::runOneFrame(*round.backend);
        gameFrames += director->getTotalFrames() - before;
    }
    state.counters["balls"] = BALLS;
    state.counters["gameFramesPerShown"] =
        shown > 0 ? static_cast<double>(gameFrames) / static_cast<double>(shown) : 0.0;
}
BENCHMARK(BM_FastForwardShownFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
