#pragma once
// Small scenes shared by the navigation tests.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"

namespace navtest {

constexpr float kFrame = 1.0f / 60.0f;

struct BoxPlacement {
    eng::Vec3 position;
    eng::Vec3 size{1, 1, 1};
    eng::Vec3 euler{};
    eng::Vec3 scale{1, 1, 1};
    bool active = true;
};

/// An object carrying a NavWalkable of the given placement and size.
eng::GameObject* AddWalkable(eng::Scene& scene, const BoxPlacement& box, const std::string& name = "Floor");
eng::GameObject* AddObstacle(eng::Scene& scene, const BoxPlacement& box, const std::string& name = "Obstacle");
eng::NavMeshAgent* AddAgent(eng::Scene& scene, eng::Vec3 position, const std::string& name = "Agent");

/// A 20 x 20 m floor with its top at y = 0 and a wall from z = -6 to 6 along x = 0
/// (0.5 m thick, 2 m high): the way from x = -5 to x = 5 goes round one of its ends.
void BuildWallScene(eng::Scene& scene);
constexpr float kWallHalfThickness = 0.25f;
constexpr float kWallHalfLength = 6.0f;

/// Sets the scene file's navigation settings as a loader would.
void SetNavigationSettings(eng::Scene& scene, const nlohmann::json& navigation);

/// Steps until `done` holds or `seconds` of game time pass; true when it held.
template <class F>
bool StepUntil(eng::Scene& scene, float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
        scene.Step(kFrame);
        if (done()) return true;
    }
    return false;
}

/// Whether a point lies inside the wall of BuildWallScene grown by `margin`.
bool InWall(eng::Vec3 p, float margin);

}  // namespace navtest
