// The benchmark program: runs the benches asked for and exits nonzero when one of them failed
// (see BenchFailures), so a run that only checks that they run catches a wrong frame too.
#include "BenchFailures.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return BenchFailures::any() ? 1 : 0;
}
