#include "game/ReloadCarry.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/nav/NavWalkable.h"
#include "engine/physics/BoxCollider.h"
#include "player/CameraFollow.h"
#include "player/PlayerController.h"

namespace game {

namespace {

// How far the feet may be below or above a floor's top and still stand on it.
constexpr float kBelowTop = 0.25f;
constexpr float kAboveTop = 0.75f;

// Over the top face of a box of `size` around `center`, in the object's local units.
bool OnTopOf(const eng::GameObject& o, eng::Vec3 center, eng::Vec3 size, eng::Vec3 point) {
    const eng::Vec3 local = o.transform.InverseTransformPoint(point);
    if (std::fabs(local.x - center.x) > size.x * 0.5f || std::fabs(local.z - center.z) > size.z * 0.5f) return false;
    const float top = o.transform.TransformPoint({local.x, center.y + size.y * 0.5f, local.z}).y;
    return point.y >= top - kBelowTop && point.y <= top + kAboveTop;
}

}  // namespace

bool StandsOnFloor(const eng::Scene& scene, eng::Vec3 point) {
    for (const eng::NavWalkable* w : scene.FindAll<eng::NavWalkable>(true))
        if (OnTopOf(w->gameObject(), {}, w->size, point)) return true;
    for (const eng::BoxCollider* b : scene.FindAll<eng::BoxCollider>(true))
        if (!b->isTrigger && OnTopOf(b->gameObject(), b->center, b->size, point)) return true;
    return false;
}

void CarryPlayOver(eng::Scene& running, eng::Scene& next) {
    const PlayerController* was = running.FindFirst<PlayerController>();
    PlayerController* player = next.FindFirst<PlayerController>();
    if (was && player) {
        const eng::Vec3 at = was->transform().Position();
        if (StandsOnFloor(next, at)) {
            player->transform().SetPosition(at);
            player->transform().SetRotation(was->transform().Rotation());
        }
    }
    const CameraFollow* camWas = running.FindFirst<CameraFollow>();
    if (CameraFollow* cam = next.FindFirst<CameraFollow>(); camWas && cam) cam->ContinueFrom(*camWas);
}

}  // namespace game
