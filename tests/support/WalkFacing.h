#pragma once
// How well a walker faces where its agent walks it.
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

/// Steps until `done` (or the walker is gone, or `seconds` ran out) and returns the share of
/// the frames in which the walker faced within 30 degrees of its velocity, counted while it
/// moved at half its speed or more, after a first turn of 0.4 s; 0 for a walk of 20 frames or
/// fewer.
template <class Done>
float FacingItsWay(TestWorld& w, eng::NavMeshAgent& agent, Done done, double seconds) {
    int moving = 0, facing = 0;
    double turning = 0.4;
    eng::Ref<eng::NavMeshAgent> alive(&agent);
    w.StepUntil([&] {
        if (!alive || done()) return true;
        const eng::Vec3 v = alive->velocity();
        const float speed = std::hypot(v.x, v.z);
        if ((turning -= w.scene().time.deltaTime) > 0 || speed < 0.5f * alive->speed) return false;
        ++moving;
        const eng::Vec3 f = alive->transform().Forward();
        const float flat = std::hypot(f.x, f.z);
        facing += flat > 0 && (f.x * v.x + f.z * v.z) / (flat * speed) > std::cos(30.0f / 57.29578f);
        return false;
    }, seconds);
    return moving > 20 ? static_cast<float>(facing) / static_cast<float>(moving) : 0.0f;
}

}  // namespace testing_support
