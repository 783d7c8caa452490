#include "engine/physics/Collider.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

const WorldShape& Collider::CachedShape() const {
    float in[8];
    const int n = ShapeInputs(in);
    const bool keepable = n >= 0 && n <= 8;
    const Transform& t = transform();
    if (keepable) {
        t.Position();  // brings the kept world values up to date, so the version below is current
        if (keptVersion_ == t.Version() && n == inputCount_) {
            bool same = true;
            for (int i = 0; i < n && same; ++i) same = std::bit_cast<uint32_t>(in[i]) == std::bit_cast<uint32_t>(inputs_[i]);
            if (same) return kept_;
        }
    }
    kept_ = Shape();
    ++shapeSerial_;
    inputCount_ = keepable ? n : -1;
    if (keepable) {
        keptVersion_ = t.Version();
        std::copy(in, in + n, inputs_);
    }
    return kept_;
}

}  // namespace eng
