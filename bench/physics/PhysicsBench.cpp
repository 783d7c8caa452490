#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace {

using eng::Vec3;

// Handlers that do a little work, as the game's zone scripts do.
class ZoneCounter : public eng::Component {
public:
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(eng::Collider&) override { ++enters; }
    void OnTriggerStay(eng::Collider&) override { ++stays; }
    void OnTriggerExit(eng::Collider&) override { ++exits; }
};

struct Walker {
    eng::GameObject* object;
    Vec3 centre;
    float radius;
    float phase;
    float rate;  // radians per second
};

/// A restaurant-like floor holding `count` colliders at one collider per 6 square metres:
/// 30 % solid furniture boxes (turned at random), 10 % trigger zones, 60 % moving trigger
/// people (capsules and spheres) walking in circles, plus the floor itself.
struct Floor {
    eng::Scene scene;
    std::vector<Walker> walkers;
    float half;

    explicit Floor(int count) {
        eng::Random random(42);
        auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
        half = 0.5f * std::sqrt(6.0f * static_cast<float>(count));
        eng::GameObject* floor = scene.CreateObject("Floor");
        floor->transform.SetLocalPosition({0, -0.5f, 0});
        floor->AddComponent<eng::BoxCollider>()->size = {2 * half + 4, 1, 2 * half + 4};
        for (int i = 0; i < count; ++i) {
            eng::GameObject* o = scene.CreateObject("Thing");
            Vec3 at{uniform(-half, half), 0, uniform(-half, half)};
            int kind = i % 10;
            if (kind < 3) {
                o->transform.SetLocalPosition(at + Vec3{0, 0.5f, 0});
                o->transform.SetLocalRotation(eng::Quat::Euler(0, uniform(0, 360), 0));
                o->AddComponent<eng::BoxCollider>()->size = {uniform(0.6f, 2), 1, uniform(0.6f, 2)};
            } else if (kind < 4) {
                o->transform.SetLocalPosition(at + Vec3{0, 1, 0});
                auto* zone = o->AddComponent<eng::BoxCollider>();
                zone->size = {2, 2, 2};
                zone->isTrigger = true;
                o->AddComponent<ZoneCounter>();
            } else {
                if (kind < 8) {
                    auto* body = o->AddComponent<eng::CapsuleCollider>();
                    body->radius = 0.3f;
                    body->height = 1.8f;
                    body->isTrigger = true;
                } else {
                    auto* dish = o->AddComponent<eng::SphereCollider>();
                    dish->radius = 0.25f;
                    dish->isTrigger = true;
                }
                o->AddComponent<ZoneCounter>();
                walkers.push_back({o, at, uniform(0.5f, 3), uniform(0, 6.28f), uniform(0.3f, 1.5f)});
            }
        }
        Place(0);
    }

    void Place(double t) {
        for (auto& w : walkers) {
            float a = w.phase + w.rate * static_cast<float>(t);
            w.object->transform.SetLocalPosition(w.centre + Vec3{w.radius * std::cos(a), 1, w.radius * std::sin(a)});
        }
    }
};

// One physics step: place, broadphase, narrowphase and delivery to the handlers.
void BM_PhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Floor f(count);
    eng::PhysicsWorld& world = f.scene.System<eng::PhysicsWorld>();
    f.scene.Step(0.0f);  // the handlers' Start: contacts reach only started components
    double t = 0;
    size_t contacts = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        t += 0.02;
        f.Place(t);
        world.FixedStep(0.02f);
        contacts += world.ContactCount();
        ++steps;
    }
    state.counters["colliders"] = count + 1;
    state.counters["contacts"] = steps ? static_cast<double>(contacts) / steps : 0.0;
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame's move of the character among the same colliders, walking with gravity.
void BM_CharacterMove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Floor f(count);
    eng::GameObject* player = f.scene.CreateObject("Player");
    player->transform.SetLocalPosition({0, 1, 0});
    auto* cc = player->AddComponent<eng::CharacterController>();
    const float dt = 1.0f / 60.0f;
    int64_t frame = 0;
    for (auto _ : state) {
        float a = static_cast<float>(frame++) * 0.01f;
        Vec3 walk{5 * std::cos(a), -20 * dt, 5 * std::sin(a)};
        cc->Move(walk * dt);
        // Kept on the floor, near the middle, whatever it ran into.
        Vec3 p = player->transform.Position();
        if (std::fabs(p.x) > f.half || std::fabs(p.z) > f.half) player->transform.SetLocalPosition({0, 1, 0});
    }
    state.counters["colliders"] = count + 1;
}
BENCHMARK(BM_CharacterMove)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
