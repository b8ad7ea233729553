// The software renderer's frames of the benches' scenes, which every drawing bench is held to.
#pragma once

#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

class ReferenceFrames {
public:
    /// Draws the reference frame of a scene (with the software renderer) in a fixture of its own.
    using Draw = std::function<eng::Image()>;

    /// The reference frame of the scene `scene`, drawn by `draw` the first time it is asked for
    /// and kept for the process. Ask before the bench's own fixture is built: only one scene
    /// runs at a time.
    static const eng::Image& of(const std::string& scene, const Draw& draw);
    /// Whether `frame`, the first frame `drawer` (a renderer's name) drew of the scene `scene`,
    /// matches `reference` (see FrameDifference). On a mismatch the bench fails with the figures
    /// as its error (BenchFailures: the bench program exits nonzero), and with QUOBO_BENCH_FRAMES
    /// naming a folder both frames are written there as PNG files.
    static bool check(benchmark::State& state, const std::string& scene, const std::string& drawer,
                      const eng::Image& reference, const eng::Image& frame);
};
