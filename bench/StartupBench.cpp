// Start-up: from launching the game in this process to its first drawn menu frame, with
// pictures decoded when first drawn and, as the anchor, with every picture decoded up front.
// The whole process, loader and shutdown included, is timed by scripts/bench-render.sh.
#include "engine/backend/Backend.h"
#include "engine/backend/RunLoop.h"
#include "engine/scene/Texture2D.h"

#include "CommandLine.h"
#include "DesktopApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Args: 0 headless / 1 in a window (needs a display, e.g. xvfb-run), then 1 to decode pictures
// on first draw or 0 to decode them all at once, then (in a window) 1 to open the sound device
// after the first frame or 0 to open it before, with the window (the anchor).
void BM_StartToFirstMenuFrame(benchmark::State& state) {
    bool windowed = state.range(0) != 0;
    if (windowed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    char folder[] = "/tmp/quobo-startup-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no data folder");
        return;
    }
    DesktopOptions options;
    options.headless = !windowed;
    options.assetsDir = QUOBO_TEST_ASSETS;
    options.dataDir = folder;
    options.audioAfterFirstFrame = state.range(2) != 0;
    eng::TextureCache::getInstance().setDecodeOnFirstUse(state.range(1) != 0);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        int code = runQuobo(
            options, [&](eng::Backend& backend, const DesktopOptions&, GameContext&) -> long {
                long frames = eng::runOneFrame(backend) ? 1 : 0;
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return frames;
            });
        if (code != 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(seconds);
    }
    eng::TextureCache::getInstance().setDecodeOnFirstUse(true);
    std::string audio;
    if (windowed) audio = state.range(2) ? ", sound after the first frame" : ", sound opened first";
    state.SetLabel(std::string(windowed ? "window" : "headless") +
                   (state.range(1) ? ", decoded on first draw" : ", all decoded up front") + audio);
}
BENCHMARK(BM_StartToFirstMenuFrame)
    ->ArgNames({"window", "deferred", "late_audio"})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
