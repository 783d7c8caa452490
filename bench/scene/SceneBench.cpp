#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameComponents.h"
#include "presentation/GameSounds.h"

namespace {

// The shipped restaurant (or the scene BENCH_SCENE names, to compare two forms of it), loaded
// once; every case instantiates one of its templates and frees the copy again (untimed), so
// the scene stays the same size however many iterations run.
eng::Engine& Shipped() {
    static std::unique_ptr<eng::Engine> engine = [] {
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        eng::EngineConfig config;
        const char* other = std::getenv("BENCH_SCENE");
        config.scenePath = other && *other ? std::string(other) : std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json";
        config.savePath = ":memory:";
        auto made = std::make_unique<eng::Engine>(config);
        game::AddGameSounds(made->Clips());
        made->LoadScene();
        return made;
    }();
    return *engine;
}

void Instantiate(benchmark::State& state, const char* templateName) {
    eng::Scene& scene = Shipped().GetScene();
    eng::Prefab prefab{templateName};
    for (auto _ : state) {
        eng::GameObject* copy = eng::Instantiate(scene, prefab, {1, 0, 2}, eng::Quat{}, nullptr);
        if (!copy) {
            state.SkipWithError("no such template");
            return;
        }
        benchmark::DoNotOptimize(copy);
        // Freeing the copy is not what is measured.
        state.PauseTiming();
        scene.DestroyImmediate(copy);
        state.ResumeTiming();
    }
}

void BM_InstantiateDish(benchmark::State& state) { Instantiate(state, "Burger"); }
void BM_InstantiateCustomer(benchmark::State& state) { Instantiate(state, "Customer"); }
void BM_InstantiateMoney(benchmark::State& state) { Instantiate(state, "Money"); }

// Loading a file of n plain objects, all at the top level (range(1) 0) or all children of one
// object (1): the hierarchy order of n siblings is what the load sorts by.
void BM_LoadObjects(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    nlohmann::json objects = nlohmann::json::array();
    const size_t made = state.range(1) == 0 ? n : n - 1;  // n in all, the parent counted
    // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
    for (size_t i = 0; i < made; ++i) objects.push_back({{"name", std::string("O").append(std::to_string(i))}});
    nlohmann::json doc;
    if (state.range(1) == 0) doc["objects"] = std::move(objects);
    else doc["objects"] = nlohmann::json::array({{{"name", "Parent"}, {"children", std::move(objects)}}});
    for (auto _ : state) {
        eng::Scene scene;
        eng::LoadSceneJson(scene, doc, "bench.json");
        benchmark::DoNotOptimize(scene.ObjectCount());
        state.PauseTiming();  // freeing the scene is not what is measured
        scene.Clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(n);
}
BENCHMARK(BM_LoadObjects)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_InstantiateDish);
BENCHMARK(BM_InstantiateCustomer);
BENCHMARK(BM_InstantiateMoney);

}  // namespace
