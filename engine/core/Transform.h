#pragma once
#include "engine/core/Math.h"

namespace eng {

class GameObject;

/// Placement of one scene object: local values relative to the parent; world values derived.
/// Scale composes per axis (the lossy scale of a rotated, non-uniformly scaled parent).
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 LossyScale() const;

    /// Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }

    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }

    /// Turns the object so its forward points along `direction` with up as close to `up` as it can be.
    void LookRotation(Vec3 direction, Vec3 up = {0, 1, 0}) { SetRotation(Quat::LookRotation(direction, up)); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& Owner() const { return owner_; }

private:
    GameObject& owner_;
};

}  // namespace eng
