#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

/// Placement of one scene object: local values relative to the parent; world values derived.
/// Scale composes per axis (the lossy scale of a rotated, non-uniformly scaled parent).
///
/// World values are kept and recomputed only after a change: a local value set here, on an
/// ancestor, or a move to another parent marks the object and its descendants stale. So a
/// world query costs a copy while nothing above moved, however deep the object sits.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vec3 LocalPosition() const { return localPosition_; }
    // A set that changes no bit (the same value, the same sign of zero) marks nothing: most
    // objects that are told where to be each frame are already there.
    void SetLocalPosition(Vec3 p) {
        if (SameBits(p, localPosition_)) return;
        localPosition_ = p;
        Changed();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) {
        if (SameBits(q, localRotation_)) return;
        localRotation_ = q;
        Changed();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        if (SameBits(s, localScale_)) return;
        localScale_ = s;
        Changed();
    }

    Vec3 Position() const {
        Refresh();
        return position_;
    }
    void SetPosition(Vec3 world);
    Quat Rotation() const {
        Refresh();
        return rotation_;
    }
    void SetRotation(Quat world);
    Vec3 LossyScale() const {
        Refresh();
        return scale_;
    }

    /// Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }

    /// Turns the object so its forward points along `direction` with up as close to `up` as it can be.
    void LookRotation(Vec3 direction, Vec3 up = {0, 1, 0}) { SetRotation(Quat::LookRotation(direction, up)); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    /// Grows each time the world placement may have changed since it was last read (a cheap
    /// "did it move" for those that keep something derived from it, such as collider shapes);
    /// setting a local value to the one it holds is no change.
    uint32_t Version() const { return version_; }

    /// Marks the world values of this object and its descendants stale (called on re-parenting).
    void Changed();

    GameObject& Owner() const { return owner_; }

private:
    static bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }
    static bool SameBits(Vec3 a, Vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
    static bool SameBits(Quat a, Quat b) {
        return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
    }
    void Refresh() const {
        if (stale_) Recompute();
    }
    void Recompute() const;
    /// World values from the parent's (kept current) and the local ones.
    void ComputeFrom(const Transform* parent) const;

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    // Kept world values. Stale implies every descendant is stale too, so marking stops at a
    // stale object and a refresh computes down from the highest stale ancestor.
    mutable Vec3 position_{};
    mutable Quat rotation_{};
    mutable Vec3 scale_{1, 1, 1};
    mutable bool stale_ = true;
    uint32_t version_ = 0;
};

}  // namespace eng
