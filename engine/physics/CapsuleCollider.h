#pragma once
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace eng {

/// A capsule standing along world y whatever the object's rotation (people, posts).
/// The radius scales with the larger of the object's x and z scale, the height with its y scale.
class CapsuleCollider : public Collider {
public:
    /// World units before scaling, >= 0.
    float radius = 0.5f;
    /// Total height, both rounded ends included; world units before scaling, >= 2 * radius.
    float height = 2.0f;

    WorldShape Shape() const override {
        const Transform& t = transform();
        Vec3 scale = t.LossyScale();
        Vec3 c = t.Position() + t.Rotation() * Scale(scale, center);
        float rs = std::max(std::fabs(scale.x), std::fabs(scale.z));
        return WorldShape::VerticalCapsule(c, radius * rs, height * std::fabs(scale.y));
    }

    static void Reflect(Reflector<CapsuleCollider>& r) {
        ReflectCollider(r);
        r.Field("radius", &CapsuleCollider::radius);
        r.Field("height", &CapsuleCollider::height);
    }
};

}  // namespace eng
