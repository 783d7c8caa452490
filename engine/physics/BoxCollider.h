#pragma once
#include <cmath>

#include "engine/physics/Collider.h"

namespace eng {

/// An oriented box: turned with the object's world rotation, sized by its lossy scale.
class BoxCollider : public Collider {
public:
    /// Local edge lengths, world units before scaling, >= 0.
    Vec3 size{1, 1, 1};

    WorldShape Shape() const override {
        const Transform& t = transform();
        Vec3 scale = t.LossyScale();
        Quat rotation = t.Rotation();
        Vec3 c = t.Position() + rotation * Scale(scale, center);
        return WorldShape::Box(c, rotation, Scale(size, scale) * 0.5f);
    }

protected:
    int ShapeInputs(float* out) const override {
        const float in[6] = {size.x, size.y, size.z, center.x, center.y, center.z};
        for (int i = 0; i < 6; ++i) out[i] = in[i];
        return 6;
    }
    bool InputsAre(const float* k) const override {
        return SameBits(size.x, k[0]) && SameBits(size.y, k[1]) && SameBits(size.z, k[2]) && SameBits(center.x, k[3]) &&
               SameBits(center.y, k[4]) && SameBits(center.z, k[5]);
    }

public:
    static void Reflect(Reflector<BoxCollider>& r) {
        ReflectCollider(r);
        r.Field("size", &BoxCollider::size).Min(0).Unit("units");
    }
};

}  // namespace eng
