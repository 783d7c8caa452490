#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

WorldShape Collider::StandingCapsule(float radius, float height) const {
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    Vec3 c = t.Position() + t.Rotation() * Scale(scale, center);
    float rs = std::max(std::fabs(scale.x), std::fabs(scale.z));
    return WorldShape::VerticalCapsule(c, radius * rs, height * std::fabs(scale.y));
}

void Collider::Awake() { scene().System<PhysicsWorld>().Register(*this); }

void Collider::OnDestroy() {
    // FindSystem: a scene being torn down must not create a world just to leave it.
    if (auto* world = scene().FindSystem<PhysicsWorld>()) world->Unregister(*this);
}

WorldShape Collider::CachedShape() const {
    float in[8];
    const int n = ShapeInputs(in);
    if (n < 0 || n > 8) return Shape();
    bool same = placementDepth_ >= 0 && n == inputCount_ && std::memcmp(in, inputs_, sizeof(float) * n) == 0;
    int depth = 0;
    const GameObject* o = &gameObject();
    for (; o && depth < kCachedLevels; o = o->Parent(), ++depth) {
        const Transform& t = o->transform;
        float local[10] = {t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation.x,
                           t.localRotation.y, t.localRotation.z, t.localRotation.w, t.localScale.x,
                           t.localScale.y, t.localScale.z};
        Placement& kept = placement_[depth];
        if (same && (kept.object != o || std::memcmp(kept.local, local, sizeof local) != 0)) same = false;
        if (!same) {
            kept.object = o;
            std::memcpy(kept.local, local, sizeof local);
        }
    }
    if (o) {  // deeper than we keep
        placementDepth_ = -1;
        return Shape();
    }
    if (same && depth == placementDepth_) return kept_;
    placementDepth_ = depth;
    inputCount_ = n;
    std::memcpy(inputs_, in, sizeof(float) * n);
    kept_ = Shape();
    return kept_;
}

}  // namespace eng
