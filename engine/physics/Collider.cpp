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
    const Transform& t = transform();
    t.Position();  // brings the kept world values up to date, so the version below is current
    if (keptVersion_ == t.Version() && n == inputCount_ && std::memcmp(in, inputs_, sizeof(float) * n) == 0)
        return kept_;
    kept_ = Shape();
    keptVersion_ = t.Version();
    inputCount_ = n;
    std::memcpy(inputs_, in, sizeof(float) * n);
    return kept_;
}

}  // namespace eng
