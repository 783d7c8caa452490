#include "player/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/SmoothDamp.h"

namespace game {

void CameraFollow::Reflect(eng::Reflector<CameraFollow>& r) {
    r.Field("distance", &CameraFollow::distance)
        .Field("height", &CameraFollow::height)
        .Field("smoothness", &CameraFollow::smoothness)
        .Ref("camTarget", &CameraFollow::camTarget)
        .Field("boundsObjects", &CameraFollow::boundsObjects)
        .Field("groundHeight", &CameraFollow::groundHeight)
        .Field("screenInsetTop", &CameraFollow::screenInsetTop)
        .State("smoothVelocity", &CameraFollow::smoothVelocity);
}

void CameraFollow::ShowPoint(eng::Vec3 point, float seconds) {
    shownPoint = point;
    showTimeLeft = seconds;
}

void CameraFollow::LateUpdate() {
    eng::GameObject* target = camTarget.Get();
    if (!target || target->IsBeingDestroyed()) return;
    eng::Vec3 t = target->transform.Position();
    if (showTimeLeft > 0) {
        t = shownPoint;
        showTimeLeft -= scene().time.deltaTime;
    }
    eng::Vec3 goal = Bounded({t.x, t.y + height, t.z - distance});
    transform().SetPosition(eng::SmoothDamp(transform().Position(), goal, smoothVelocity, smoothness,
                                            std::numeric_limits<float>::infinity(), scene().time.deltaTime));
}

// Where the ray through a pixel meets the ground, relative to the camera's position: with the
// camera's rotation and height fixed this offset does not change as the camera moves.
static bool GroundOffset(const eng::Camera& cam, eng::Vec2 pixel, int w, int h, float groundY, eng::Vec3& out) {
    eng::Camera::Ray ray = cam.ScreenPointToRay(pixel, w, h);
    if (std::fabs(ray.direction.y) < 1e-4f) return false;
    float s = (groundY - ray.origin.y) / ray.direction.y;
    out = ray.origin + ray.direction * s - cam.transform().Position();
    return true;
}

eng::Vec3 CameraFollow::Bounded(eng::Vec3 goal) const {
    if (boundsObjects.empty()) return goal;
    const eng::Camera* cam = GetComponent<eng::Camera>();
    const eng::Input* input = &scene().Service<eng::Input>();
    if (!cam || !input) return goal;
    bool any = false;
    eng::Vec3 lo, hi;
    for (const auto& ref : boundsObjects) {
        eng::GameObject* o = ref.Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        const eng::MeshRenderer* mr = o->GetComponent<eng::MeshRenderer>();
        if (!mr) continue;
        eng::BoundingBox b = mr->Bounds();
        if (!any) {
            lo = b.Min();
            hi = b.Max();
            any = true;
        } else {
            lo = {std::min(lo.x, b.Min().x), 0, std::min(lo.z, b.Min().z)};
            hi = {std::max(hi.x, b.Max().x), 0, std::max(hi.z, b.Max().z)};
        }
    }
    if (!any) return goal;
    int w = input->ScreenWidth(), h = input->ScreenHeight();
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    eng::Vec3 left, right, bottom, top;
    if (!GroundOffset(*cam, {0, fh / 2}, w, h, groundHeight, left) ||
        !GroundOffset(*cam, {fw, fh / 2}, w, h, groundHeight, right) ||
        !GroundOffset(*cam, {fw / 2, 0}, w, h, groundHeight, bottom) ||
        !GroundOffset(*cam, {fw / 2, fh - screenInsetTop}, w, h, groundHeight, top))
        return goal;
    // Keeps [goal + a, goal + b] inside [min, max], or centres it on them when it is wider.
    auto fit = [](float g, float a, float b, float min, float max) {
        if (b - a >= max - min) return (min + max) / 2 - (a + b) / 2;
        return std::clamp(g, min - a, max - b);
    };
    goal.x = fit(goal.x, std::min(left.x, right.x), std::max(left.x, right.x), lo.x, hi.x);
    goal.z = fit(goal.z, std::min(bottom.z, top.z), std::max(bottom.z, top.z), lo.z, hi.z);
    return goal;
}

}  // namespace game
