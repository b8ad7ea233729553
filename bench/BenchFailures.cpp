// Benches that failed.
#include "BenchFailures.h"

#include <cstdio>

bool& BenchFailures::failed() {
    static bool failed = false;
    return failed;
}

void BenchFailures::fail(benchmark::State& state, const std::string& why) {
    // Also on the error stream: the table shows it only once the bench's row is printed.
    std::fprintf(stderr, "bench failed: %s\n", why.c_str());
    state.SkipWithError(why.c_str());
    failed() = true;
}

bool BenchFailures::any() { return failed(); }
