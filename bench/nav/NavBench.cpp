// Crowd update and bake costs of engine/nav on restaurant-like floors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/nav/NavWorld.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A square floor of `side` metres with a 1.2 m table every `spacing` metres.
void BuildFloor(Scene& scene, float side, float spacing) {
    GameObject* floor = scene.CreateObject("Floor");
    floor->transform.SetLocalPosition({0, -0.1f, 0});
    floor->AddComponent<NavWalkable>()->size = {side, 0.2f, side};
    if (spacing <= 0) return;
    int count = static_cast<int>(side / spacing);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < count; ++k) {
            GameObject* t = scene.CreateObject("Table");
            t->transform.SetLocalPosition({-side / 2 + spacing * (i + 0.5f), 0.4f, -side / 2 + spacing * (k + 0.5f)});
            t->transform.SetLocalRotation(Quat::Euler(0, 15.0f * ((i + k) % 4), 0));
            t->AddComponent<NavObstacle>()->size = {1.2f, 0.8f, 1.2f};
        }
}

Vec3 RandomPoint(std::mt19937& rng, float side) {
    std::uniform_real_distribution<float> d(-side / 2 + 1, side / 2 - 1);
    return {d(rng), 0, d(rng)};
}

// A walk of 4 to 8 m from `from`, as between tables, kept on the floor.
Vec3 NearbyPoint(std::mt19937& rng, Vec3 from, float side) {
    std::uniform_real_distribution<float> angle(0, 2 * kPi), length(4, 8);
    float a = angle(rng), l = length(rng);
    float lim = side / 2 - 1;
    return {Clamp(from.x + l * std::cos(a), -lim, lim), 0, Clamp(from.z + l * std::sin(a), -lim, lim)};
}

struct Crowd {
    Scene scene;
    NavWorld* nav = nullptr;
    std::vector<NavMeshAgent*> agents;
    std::mt19937 rng{7};
    float side = 0;

    Crowd(int n, float floorSide, float spacing) : side(floorSide) {
        BuildFloor(scene, side, spacing);
        nav = &scene.System<NavWorld>();
        NavBakeSettings s;
        s.maxAgents = std::max(n, 1);
        nav->SetBakeSettings(s);
        for (int i = 0; i < n; ++i) {
            GameObject* o = scene.CreateObject("Agent");
            o->transform.SetLocalPosition(RandomPoint(rng, side));
            agents.push_back(o->AddComponent<NavMeshAgent>());
        }
        scene.Step(kFrame);
        for (NavMeshAgent* a : agents) a->SetDestination(NearbyPoint(rng, a->transform().Position(), side));
        // Let Detour's path queue serve the first requests before timing.
        for (int i = 0; i < 300; ++i) nav->LateStep(kFrame);
    }

    void Retarget() {
        for (NavMeshAgent* a : agents)
            if (a->HasArrived()) a->SetDestination(NearbyPoint(rng, a->transform().Position(), side));
    }

    int Walking() const {
        int w = 0;
        for (NavMeshAgent* a : agents) w += a->velocity().SqrLength() > 0 ? 1 : 0;
        return w;
    }
};

// `step` 0 leaves Detour out: only the per-agent bookkeeping of NavWorld runs.
void RunCrowd(benchmark::State& state, float side, float spacing, float step = kFrame) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n, side, spacing);
    int frame = 0;
    for (auto _ : state) {
        crowd.nav->LateStep(step);
        if (++frame % 30 == 0) {
            state.PauseTiming();
            crowd.Retarget();
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = n;
    state.counters["walking"] = crowd.Walking();
    state.counters["capacity"] = crowd.nav->CrowdCapacity();
    // Seconds per agent per update.
    state.counters["per_agent"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of the crowd (Detour update plus moving and turning the objects) on a 100 m floor,
// every agent walking 4 to 8 m legs between the tables.
void BM_CrowdUpdate(benchmark::State& state) { RunCrowd(state, 100.0f, 6.0f); }
BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same at a constant 0.1 agents per m² (the floor grows with the crowd), to part the cost of
// more agents from the cost of denser neighbourhoods.
void BM_CrowdUpdateSameDensity(benchmark::State& state) {
    RunCrowd(state, std::sqrt(static_cast<float>(state.range(0)) * 10.0f), 6.0f);
}
BENCHMARK(BM_CrowdUpdateSameDensity)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// NavWorld's own share of a frame (activity checks, parameters, arrival, moving the objects).
void BM_AgentSyncOnly(benchmark::State& state) { RunCrowd(state, 100.0f, 6.0f, 0.0f); }
BENCHMARK(BM_AgentSyncOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Bake(benchmark::State& state) {
    const float side = static_cast<float>(state.range(0));
    Scene scene;
    BuildFloor(scene, side, 6.0f);
    NavWorld& nav = scene.System<NavWorld>();
    for (auto _ : state) nav.Rebuild();
    state.counters["tiles"] = nav.Stats().tiles;
    state.counters["polygons"] = nav.Stats().polygons;
}
// A restaurant hall (30 m) and a big 100 m floor with a table every 6 m.
BENCHMARK(BM_Bake)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
