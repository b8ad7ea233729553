// Cost of the key-value store's set and get: a set must stay within tens of microseconds.
// The benchmark main lives in PhysicsBench.cpp; this file only adds cases.
#include "engine/storage/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder, removed again when the benchmark ends.
struct TempStore {
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        store = eng::KeyValueStore::open((dir / "bench.db").string());
        for (int i = 0; i < 50; ++i) store->setIntegerForKey("key" + std::to_string(i), i);
    }
    ~TempStore() {
        store.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<eng::KeyValueStore> store;
};

void BM_StoreSetInteger(benchmark::State& state) {
    TempStore temp;
    int coins = 0;
    for (auto _ : state) temp.store->setIntegerForKey("z_moneynum", ++coins);
}
BENCHMARK(BM_StoreSetInteger)->Unit(benchmark::kMicrosecond);

void BM_StoreGetInteger(benchmark::State& state) {
    TempStore temp;
    for (auto _ : state) benchmark::DoNotOptimize(temp.store->getIntegerForKey("key7", 0));
}
BENCHMARK(BM_StoreGetInteger)->Unit(benchmark::kMicrosecond);

}  // namespace
