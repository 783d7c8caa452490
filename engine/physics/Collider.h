#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/Shapes.h"
#include "engine/scene/Reflect.h"

namespace eng {

class PhysicsWorld;

/// Base of every collider: a shape on its object that takes part in trigger contacts (when it or
/// the other collider is a trigger) and blocks character movers (when it is solid).
/// A collider counts only from its Awake on, while it is enabled and its object is active.
/// Subclasses that override Awake or OnDestroy must call these.
class Collider : public Component {
public:
    /// Triggers report contacts and block nothing; solid colliders block character movers.
    bool isTrigger = false;
    /// Local offset of the shape from the object's origin; scaled and turned with the object.
    Vec3 center{};

    /// The collider's shape where its object is now.
    virtual WorldShape Shape() const = 0;
    /// Shape(), kept from the last call while neither the collider's inputs nor the placement of
    /// its object (or of a parent) changed: colliders at rest cost a few compares. The reference
    /// holds until the next call.
    const WorldShape& CachedShape() const;
    /// Grows each time CachedShape() makes the shape afresh: while it stays, so does the shape.
    uint32_t ShapeSerial() const { return shapeSerial_; }
    /// True when CachedShape() would give the shape of `serial` as it stands (nothing it is made
    /// of changed since), without making or copying it.
    bool ShapeKept(uint32_t serial) const;

    void Awake() override;
    void OnDestroy() override;

    /// Order of registration with the scene's physics world, from 1; 0 before Awake.
    /// Contacts are delivered in this order.
    uint64_t PhysicsId() const { return physicsId_; }

protected:
    /// The collider's own fields Shape() reads besides the placement (at most 8 numbers), or
    /// -1 when its shape is not to be kept.
    virtual int ShapeInputs(float* /*out*/) const { return -1; }
    /// Whether ShapeInputs() would write exactly `kept` (bit for bit). Classes may answer it
    /// straight from their fields: it is asked of every collider at rest each step.
    virtual bool InputsAre(const float* kept) const;
    /// Bit for bit: the sign of a zero counts, and a NaN equals itself.
    static bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }
    /// A capsule standing along world y at `center`, whatever the object's rotation: the radius
    /// scales with the larger of the object's x and z scale, the height with its y scale.
    WorldShape StandingCapsule(float radius, float height) const;

    /// The fields every collider has, for the Reflect of each collider class.
    template <class C>
    static void ReflectCollider(Reflector<C>& r) {
        r.Field("isTrigger", static_cast<bool C::*>(&Collider::isTrigger));
        r.Field("center", static_cast<Vec3 C::*>(&Collider::center));
        r.Field("enabled", static_cast<bool C::*>(&Component::enabled));
    }

private:
    friend class PhysicsWorld;
    mutable uint32_t keptVersion_ = 0;
    mutable int inputCount_ = -1;  // -1: nothing kept
    mutable float inputs_[8]{};
    mutable WorldShape kept_;
    mutable uint32_t shapeSerial_ = 0;

    uint64_t physicsId_ = 0;
    size_t slot_ = static_cast<size_t>(-1);  // index in the world's registry, -1 when not in it
};

}  // namespace eng
