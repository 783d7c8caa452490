#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameComponents.h"
#include "presentation/GameSounds.h"

namespace {

// The shipped restaurant, loaded once; every case instantiates one of its templates and frees
// the copy again (untimed), so the scene stays the same size however many iterations run.
eng::Engine& Shipped() {
    static std::unique_ptr<eng::Engine> engine = [] {
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        eng::EngineConfig config;
        config.scenePath = std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json";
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

BENCHMARK(BM_InstantiateDish);
BENCHMARK(BM_InstantiateCustomer);
BENCHMARK(BM_InstantiateMoney);

}  // namespace
