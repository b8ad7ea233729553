// Benches that found something wrong (a frame unlike its reference), as against benches that
// cannot run on this machine (no display, no GPU driver), which only skip.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

class BenchFailures {
public:
    /// Stops the bench with `why` as its error and makes the bench program exit nonzero.
    static void fail(benchmark::State& state, const std::string& why);
    /// Whether any bench failed in this process.
    static bool any();

private:
    static bool& failed();
};
