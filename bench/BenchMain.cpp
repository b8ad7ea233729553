// The benchmark program: runs the benches asked for and exits nonzero when one of them failed
// (see BenchFailures), so a run that only checks that they run catches a wrong frame too; ends
// with the goals the run measured.
#include "BenchFailures.h"
#include "GoalTable.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GoalTable::print();
    return BenchFailures::any() ? 1 : 0;
}
