#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace eng {

/// The capsule character mover. Its capsule stands along world y (scaled like a
/// CapsuleCollider) and is also a collider, so triggers see it; it is solid unless isTrigger.
///
/// Move() slides the object along solid colliders (enabled, active, not triggers, on layers that
/// meet the mover's, not on the mover's own object or below it): it moves, pushes out of what it
/// entered along the contact normal and keeps the rest of the motion along the surface. Contacts
/// steeper than a ground slope (normal y < 0.7) act as upright walls, so the round bottom does not
/// ride up ledges; ledges up to stepOffset are climbed while walking on the ground. Long moves
/// are split into steps of half the radius (at most 64), so walking never passes through thin walls.
class CharacterController : public Collider {
public:
    /// World units before scaling, > 0.
    float radius = 0.5f;
    /// Total height, rounded ends included; world units before scaling, >= 2 * radius.
    float height = 2.0f;
    /// Tallest ledge climbed while walking on the ground, world units, >= 0.
    float stepOffset = 0.3f;
    /// Gap below the capsule within which ground still counts as touched, world units, > 0.
    float skinWidth = 0.02f;
    /// Optional: pushed off a corner (a box's upright edge, or anything round), the capsule
    /// keeps its pace along the way the corner turned it, as long as that way still leads
    /// forward, so it slides round the corner instead of snagging on it. Off: it keeps only
    /// the part of the motion along the contact, as on a flat wall.
    bool slideRoundCorners = false;

    /// Contacts whose normal has a larger y than this are ground.
    static constexpr float kGroundNormalY = 0.7f;

    WorldShape Shape() const override;

    /// Moves the object's world position now by `displacement` (world units) with collision
    /// handling, and sets IsGrounded() and Velocity(). Does nothing before Awake, or while the
    /// controller is disabled or its object inactive.
    void Move(Vec3 displacement);
    /// True when the last Move ended touching ground below (a floor, a box top, a gentle slope),
    /// or on the edge of a ledge it is stepping up onto.
    bool IsGrounded() const { return grounded_; }
    /// Displacement actually made by the last Move over that frame's time, units per second.
    Vec3 Velocity() const { return velocity_; }

    static void Reflect(Reflector<CharacterController>& r);

private:
    WorldShape At(Vec3 center) const;
    bool Deepest(const WorldShape& shape, Vec3& normal, float& depth, bool* corner = nullptr) const;
    Vec3 Slide(Vec3 center, Vec3 delta, bool* cornered = nullptr) const;
    Vec3 RoundCorner(Vec3 from, Vec3 delta, Vec3 slid) const;
    Vec3 SubMove(Vec3 center, Vec3 delta, bool mayStep, bool& stepped) const;
    bool TouchesGround(Vec3 center) const;
    bool SupportAt(Vec3 center, float& supportY) const;
    bool Drop(Vec3 from, float distance, Vec3& rest, float& supportY) const;

    bool grounded_ = false;
    Vec3 velocity_{};
    // Set up by Move for its helpers: the capsule's shape and the solids near the path.
    WorldShape capsule_;
    std::vector<WorldShape> solids_;
};

}  // namespace eng
