#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/KeyValueStore.h"

namespace {

// A scratch save file, removed with its folder afterwards.
class ScratchFile {
public:
    ScratchFile() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/store-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string Path() const { return folder_ + "/progress.db"; }

private:
    std::string folder_;
};

// What the game does every 0.01 s: two sets, then the frame's Tick (real clock, so the
// write-behind flushes are included, amortised).
void BM_SetTwoKeysAndTick(benchmark::State& state) {
    ScratchFile file;
    auto store = eng::KeyValueStore::Open(file.Path());
    std::int32_t i = 0;
    for (auto _ : state) {
        ++i;
        store->SetInt("coins", i);
        store->SetInt("play seconds", i / 100);
        store->Tick();
    }
}
BENCHMARK(BM_SetTwoKeysAndTick);

void BM_TickNothingPending(benchmark::State& state) {
    ScratchFile file;
    auto store = eng::KeyValueStore::Open(file.Path());
    for (auto _ : state) store->Tick();
}
BENCHMARK(BM_TickNothingPending);

// One flush transaction carrying `range(0)` changed keys.
void BM_FlushChangedKeys(benchmark::State& state) {
    ScratchFile file;
    auto store = eng::KeyValueStore::Open(file.Path());
    const int keys = static_cast<int>(state.range(0));
    std::int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (int k = 0; k < keys; ++k) store->SetInt("key " + std::to_string(k), round);
        benchmark::DoNotOptimize(store->Flush());
    }
}
BENCHMARK(BM_FlushChangedKeys)->Arg(2)->Arg(100)->Arg(1000);

// Opening (checking and loading) a save holding `range(0)` entries.
void BM_OpenSave(benchmark::State& state) {
    ScratchFile file;
    {
        auto store = eng::KeyValueStore::Open(file.Path());
        for (int k = 0; k < state.range(0); ++k) store->SetString("key " + std::to_string(k), "some text value");
    }
    for (auto _ : state) benchmark::DoNotOptimize(eng::KeyValueStore::Open(file.Path()));
}
BENCHMARK(BM_OpenSave)->Arg(100)->Arg(10000);

}  // namespace
