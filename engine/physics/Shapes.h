#pragma once
// Pure geometry of the physics module: collider shapes placed in the world, their bounds, and
// the overlap and penetration tests between them. No scene types here, so it can be tested alone.
#include "engine/core/Math.h"

namespace eng {

/// Axis-aligned bounds in world units.
struct Aabb {
    Vec3 min;
    Vec3 max;

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    Aabb Grown(float margin) const {
        return {min - Vec3{margin, margin, margin}, max + Vec3{margin, margin, margin}};
    }
    /// The smallest box holding both.
    Aabb Union(const Aabb& o) const;
};

enum class ShapeKind { Box, Sphere, Capsule };

/// One collider's shape in world space.
/// - Box: an oriented box, `center`, unit `axes` and `half` extents along them.
/// - Sphere: `center` and `radius`.
/// - Capsule: the segment from center - axis * halfSegment to center + axis * halfSegment,
///   swept by `radius`; `axis` is unit length (world up for every capsule collider).
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center;
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 half;
    float radius = 0;
    float halfSegment = 0;
    Vec3 axis{0, 1, 0};

    static WorldShape Box(Vec3 center, Quat rotation, Vec3 halfExtents);
    static WorldShape Sphere(Vec3 center, float radius);
    /// A capsule along world y; `height` is the total height, tips included (at least 2 * radius).
    static WorldShape VerticalCapsule(Vec3 center, float radius, float height);

    Aabb Bounds() const;
    /// Capsule and sphere only: the ends of the core segment (equal for a sphere).
    Vec3 SegmentStart() const { return center - axis * halfSegment; }
    Vec3 SegmentEnd() const { return center + axis * halfSegment; }
};

/// True when the two closed shapes share at least one point (touching counts).
bool Overlap(const WorldShape& a, const WorldShape& b);

/// How far a round shape (sphere or capsule) must move to leave `other`, and along which unit
/// `normal` (pointing from `other` toward `mover`). False when they do not overlap, or when
/// `mover` is a box (boxes do not move).
bool Penetration(const WorldShape& mover, const WorldShape& other, Vec3& normal, float& depth);

/// Closest point to `p` on the segment a-b.
Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p);

/// Closest points between segments p1-q1 and p2-q2 (either may be a single point); returns the
/// squared distance between them.
float ClosestBetweenSegments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2);

/// Squared distance from the segment p + t * d, t in [0, 1], to the axis-aligned box [-half, half]
/// centred on the origin; `t` receives the parameter of a closest point.
float SegmentBoxDistanceSqr(Vec3 p, Vec3 d, Vec3 half, float& t);

}  // namespace eng
