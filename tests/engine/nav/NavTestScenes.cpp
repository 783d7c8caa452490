/*
 * Builds the navigation tests' scenes from boxes, each a game object whose transform places it and
 * whose component, NavWalkable or NavObstacle, holds its size.
 */
#include "NavTestScenes.h"

#include <cmath>

#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/scene/SceneInfo.h"

namespace navtest {

using namespace eng;

namespace {

template <class T>
GameObject* AddBox(Scene& scene, const BoxPlacement& box, const std::string& name) {
    GameObject* o = scene.CreateObject(name);
    o->transform.SetLocalPosition(box.position);
    o->transform.SetLocalRotation(Quat::Euler(box.euler));
    o->transform.SetLocalScale(box.scale);
    // T must have a size member. The transform's scale stays separate from this size, so a 1 m box
    // scaled by 6 is baked 6 m wide.
    o->AddComponent<T>()->size = box.size;
    o->SetActive(box.active);
    return o;
}

}  // namespace

GameObject* AddWalkable(Scene& scene, const BoxPlacement& box, const std::string& name) {
    return AddBox<NavWalkable>(scene, box, name);
}

GameObject* AddObstacle(Scene& scene, const BoxPlacement& box, const std::string& name) {
    return AddBox<NavObstacle>(scene, box, name);
}

NavMeshAgent* AddAgent(Scene& scene, Vec3 position, const std::string& name) {
    GameObject* o = scene.CreateObject(name);
    o->transform.SetLocalPosition(position);
    return o->AddComponent<NavMeshAgent>();
}

void BuildWallScene(Scene& scene) {
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    AddObstacle(scene, {{0, 1, 0}, {2 * kWallHalfThickness, 2, 2 * kWallHalfLength}}, "Wall");
}

void SetNavigationSettings(Scene& scene, const nlohmann::json& navigation) {
    // Replaces the whole entry, so a second call drops the keys set by the first.
    scene.Data<SceneInfo>().Settings()["navigation"] = navigation;
}

bool InWall(Vec3 p, float margin) {
    // Height is ignored and the corners stay square. With a margin of 0.2 the limit is |x| < 0.45,
    // and a point exactly on it counts as outside.
    return std::fabs(p.x) < kWallHalfThickness + margin && std::fabs(p.z) < kWallHalfLength + margin;
}

}  // namespace navtest
