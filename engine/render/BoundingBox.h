#pragma once
#include <algorithm>

#include "engine/core/Math.h"

namespace eng {

/// An axis-aligned box: centre and half-extents, world units.
struct BoundingBox {
    Vec3 center{};
    Vec3 extents{};

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    static BoundingBox FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    bool Contains(Vec3 p) const {
        Vec3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// The smallest box holding this one and `p`.
    BoundingBox Encapsulated(Vec3 p) const {
        Vec3 lo = Min(), hi = Max();
        return FromMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                          {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
    }
};

}  // namespace eng
