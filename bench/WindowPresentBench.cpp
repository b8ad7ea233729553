// A busy round's frame shown in a window drawn by the game's own filler: the whole frame, the
// present alone, and (the anchor) a present that converts a copy of the frame onto the window's
// surface, as the window was shown before the filler drew straight into it. Needs a display:
//     xvfb-run -a build/bench/quobo_bench --benchmark_filter=WindowPresent
#include "engine/backend/RendererSdl.h"
#include "engine/director/Director.h"

#include "BenchFailures.h"
#include "BusyRound.h"
#include "app/AppDelegate.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int BALLS = 300;

double msOf(int repeats, const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return 1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
           repeats;
}

void BM_WindowPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    std::unique_ptr<eng::RendererSdl> window = eng::RendererSdl::createWindowed(
        "quobo bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, AppDelegate::DESIGN_WIDTH,
        AppDelegate::DESIGN_HEIGHT, eng::WindowDrawing::SOFTWARE);
    if (!window) {
        state.SkipWithError("no window on this display");
        return;
    }
    eng::RendererSdl* shown = window.get();
    SDL_Window* sdlWindow = shown->getWindow();
    BusyRound round(BALLS, std::move(window), {}, BusyRound::Field::FULL_AT_REST);
    eng::Director* director = eng::Director::getInstance();
    // The frame shown must be the one drawn: read back once.
    shown->setKeepFrames(true);
    director->drawScene();
    eng::Image frame;
    if (!shown->readFrame(frame) || frame.width != shown->frameWidth()) {
        BenchFailures::fail(state, "the window's filler kept no frame to read back");
        return;
    }
    shown->setKeepFrames(false);
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (!surface) {
        state.SkipWithError("the window has no surface");
        return;
    }
    std::vector<uint8_t> copy(frame.rgba);
    double frameMs = 0, presentMs = 0, convertedMs = 0;
    const int repeats = 20;
    for (auto _ : state) {
        frameMs += msOf(repeats, [&] { director->drawScene(); });
        presentMs += msOf(repeats, [&] { shown->present(); });
        convertedMs += msOf(repeats, [&] {
            SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGBA32, copy.data(),
                              surface->w * 4, surface->format->format, surface->pixels,
                              surface->pitch);
            SDL_UpdateWindowSurface(sdlWindow);
        });
    }
    const double n = static_cast<double>(state.iterations());
    std::printf(
        "window, %d balls, %s: frame %.3f ms, present %.3f ms, a present converting a "
        "copy %.3f ms\n",
        BALLS, SDL_GetPixelFormatName(surface->format->format), frameMs / n, presentMs / n,
        convertedMs / n);
    state.counters["frame_ms"] = frameMs / n;
    state.counters["present_ms"] = presentMs / n;
    state.counters["converting_present_ms"] = convertedMs / n;
}
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMillisecond);

}  // namespace
