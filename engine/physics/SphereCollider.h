/*
 * Turns the collider's fields and its object's transform into a world-space sphere, and exposes
 * the four floats the shape depends on as a key that can be compared bit for bit.
 */
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace eng {

/// A sphere; its radius grows with the largest axis of the object's lossy scale.
class SphereCollider : public Collider {
public:
    /// World units before scaling, >= 0.
    float radius = 0.5f;

    WorldShape Shape() const override {
        const Transform& t = transform();
        Vec3 scale = t.LossyScale();
        Vec3 c = t.Position() + t.Rotation() * Scale(scale, center);
        // Absolute values keep a mirrored object from shrinking the sphere: scale (-3, 1, 2) with
        // radius 0.5 gives a world radius of 1.5.
        float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        return WorldShape::Sphere(c, radius * s);
    }

protected:
    int ShapeInputs(float* out) const override {
        const float in[4] = {radius, center.x, center.y, center.z};
        for (int i = 0; i < 4; ++i) out[i] = in[i];
        return 4;
    }
    // The indexes must follow the order ShapeInputs writes: radius, then center x, y, z.
    bool InputsAre(const float* k) const override {
        return SameBits(radius, k[0]) && SameBits(center.x, k[1]) && SameBits(center.y, k[2]) && SameBits(center.z, k[3]);
    }

public:
    static void Reflect(Reflector<SphereCollider>& r) {
        ReflectCollider(r);
        r.Field("radius", &SphereCollider::radius).Min(0).Unit("units");
    }
};

}  // namespace eng
