#pragma once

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

    WorldShape Shape() const override { return StandingCapsule(radius, height); }

protected:
    int ShapeInputs(float* out) const override {
        const float in[5] = {radius, height, center.x, center.y, center.z};
        for (int i = 0; i < 5; ++i) out[i] = in[i];
        return 5;
    }
    bool InputsAre(const float* k) const override {
        return SameBits(radius, k[0]) && SameBits(height, k[1]) && SameBits(center.x, k[2]) && SameBits(center.y, k[3]) &&
               SameBits(center.z, k[4]);
    }

public:
    static void Reflect(Reflector<CapsuleCollider>& r) {
        ReflectCollider(r);
        r.Field("radius", &CapsuleCollider::radius).Min(0).Unit("units");
        r.Field("height", &CapsuleCollider::height).Min(0).Unit("units");
    }
};

}  // namespace eng
