/*
 * Answers overlap, penetration and closest-point queries on boxes, spheres and capsules. A sphere
 * or capsule is handled as a core segment with a radius, so Overlap and Penetration pick their
 * routine by IsRound. Box against round moves the segment into the box's frame and measures it
 * with SegmentBoxDistanceSqr; round against round uses ClosestBetweenSegments. No state is kept
 * between calls, and shapes that just touch count as overlapping.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Squared lengths up to this count as zero: the segment is taken as a point, which avoids dividing
// by almost nothing.
constexpr float kSegmentEps = 1e-12f;
// Below this distance a closest-point direction is noise, so another normal is chosen.
constexpr float kNormalEps = 1e-5f;

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

bool IsRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }

// The axes must be unit length and perpendicular, so that these dot products keep distances and
// DirToWorld can undo the rotation.
Vec3 ToLocal(const WorldShape& box, Vec3 world) {
    Vec3 v = world - box.center;
    return {Dot(v, box.axes[0]), Dot(v, box.axes[1]), Dot(v, box.axes[2])};
}

Vec3 DirToLocal(const WorldShape& box, Vec3 dir) {
    return {Dot(dir, box.axes[0]), Dot(dir, box.axes[1]), Dot(dir, box.axes[2])};
}

Vec3 DirToWorld(const WorldShape& box, Vec3 local) {
    return box.axes[0] * local.x + box.axes[1] * local.y + box.axes[2] * local.z;
}

// Separating-axis test on the 15 axes of two oriented boxes.
bool OverlapBoxBox(const WorldShape& a, const WorldShape& b) {
    // Edge pairs that are (almost) parallel give a near-zero cross product; the epsilon keeps
    // those axes from reporting a false separation.
    constexpr float kParallelEps = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelEps;
        }
    Vec3 tw = b.center - a.center;
    float t[3] = {Dot(tw, a.axes[0]), Dot(tw, a.axes[1]), Dot(tw, a.axes[2])};
    float ha[3] = {a.half.x, a.half.y, a.half.z};
    float hb[3] = {b.half.x, b.half.y, b.half.z};

    // Face axes of a: two aligned boxes of half size 1 with centres 3 apart along x are separated,
    // as 3 > 1 + 1.
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(proj) > ra + hb[j]) return false;
    }
    // Cross products of edges. Such an axis has no part along either edge, so two half sizes per
    // box count. It isn't normalised, but both sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(proj) > ra + rb) return false;
        }
    }
    return true;
}

bool OverlapBoxRound(const WorldShape& box, const WorldShape& round) {
    Vec3 a = round.SegmentStart(), b = round.SegmentEnd();
    float t;
    float d2 = SegmentBoxDistanceSqr(ToLocal(box, a), DirToLocal(box, b - a), box.half, t);
    return d2 <= round.radius * round.radius;
}

bool OverlapRoundRound(const WorldShape& a, const WorldShape& b) {
    Vec3 c1, c2;
    float d2 = ClosestBetweenSegments(a.SegmentStart(), a.SegmentEnd(), b.SegmentStart(), b.SegmentEnd(), c1, c2);
    float r = a.radius + b.radius;
    return d2 <= r * r;
}

// On success normal points from the box towards the mover and depth is how far to move along it;
// neither is written on false.
bool PenetrationRoundBox(const WorldShape& mover, const WorldShape& box, Vec3& normal, float& depth) {
    Vec3 pa = ToLocal(box, mover.SegmentStart());
    Vec3 pb = ToLocal(box, mover.SegmentEnd());
    Vec3 d = pb - pa;
    float t;
    float d2 = SegmentBoxDistanceSqr(pa, d, box.half, t);
    float r = mover.radius;
    if (d2 > r * r) return false;
    if (d2 > kNormalEps * kNormalEps) {
        // q is the core's nearest point and c the box point closest to it, so q - c has length
        // dist. With radius 0.5 and dist 0.3 the depth is 0.2.
        Vec3 q = pa + d * t;
        Vec3 c{Clamp(q.x, -box.half.x, box.half.x), Clamp(q.y, -box.half.y, box.half.y),
               Clamp(q.z, -box.half.z, box.half.z)};
        float dist = std::sqrt(d2);
        normal = DirToWorld(box, (q - c) / dist);
        depth = r - dist;
        return true;
    }
    // The core segment reaches into the box: leave through the face that needs the least travel,
    // measured on the capsule's whole extent along each box axis.
    float best = 0;
    Vec3 bestLocal;
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        float lo = std::min(pa[i], pb[i]) - r;
        float hi = std::max(pa[i], pb[i]) + r;
        float h = box.half[i];
        // With h 1, radius 0.5 and a core at 0.8, lo is 0.3 and hi 1.3: pushing up costs 0.7,
        // pushing down 2.3.
        float pushUp = h - lo;
        float pushDown = hi + h;
        Vec3 axisUp, axisDown;
        axisUp[i] = 1;
        axisDown[i] = -1;
        // The first axis must replace the starting 0, which would otherwise pass for the least
        // travel. Ties keep the earlier choice.
        if (!found || pushUp < best) {
            best = pushUp;
            bestLocal = axisUp;
            found = true;
        }
        if (pushDown < best) {
            best = pushDown;
            bestLocal = axisDown;
        }
    }
    normal = DirToWorld(box, bestLocal);
    depth = best;
    return true;
}

bool PenetrationRoundRound(const WorldShape& mover, const WorldShape& other, Vec3& normal, float& depth) {
    Vec3 c1, c2;
    float d2 = ClosestBetweenSegments(mover.SegmentStart(), mover.SegmentEnd(), other.SegmentStart(),
                                      other.SegmentEnd(), c1, c2);
    float r = mover.radius + other.radius;
    if (d2 > r * r) return false;
    float dist = std::sqrt(d2);
    if (dist > kNormalEps) {
        // c1 lies on the mover, so the normal points from the other shape to it.
        normal = (c1 - c2) / dist;
    } else {
        // Cores cross: part sideways between the centres, or straight up when those coincide too.
        Vec3 side = mover.center - other.center;
        side.y = 0;
        normal = side.SqrLength() > kNormalEps * kNormalEps ? Normalized(side) : Vec3{0, 1, 0};
    }
    depth = r - dist;
    return true;
}

}  // namespace

Aabb Aabb::Union(const Aabb& o) const { return {Min(min, o.min), Max(max, o.max)}; }

WorldShape WorldShape::Box(Vec3 center, Quat rotation, Vec3 halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axes[0] = rotation * Vec3{1, 0, 0};
    s.axes[1] = rotation * Vec3{0, 1, 0};
    s.axes[2] = rotation * Vec3{0, 0, 1};
    s.half = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return s;
}

WorldShape WorldShape::Sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape WorldShape::VerticalCapsule(Vec3 center, float radius, float height) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = center;
    s.radius = std::fabs(radius);
    // The height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5. A height
    // below twice the radius gives 0, which is a sphere taller than the height asked for.
    s.halfSegment = std::max(0.0f, std::fabs(height) * 0.5f - s.radius);
    s.axis = {0, 1, 0};
    return s;
}

Aabb WorldShape::Bounds() const {
    if (kind == ShapeKind::Box) {
        Vec3 e;
        // Each box axis adds its reach along world axis i, so a cube of half size 1 turned 45
        // degrees about y extends about 1.41 along x.
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(axes[0][i]) * half.x + std::fabs(axes[1][i]) * half.y + std::fabs(axes[2][i]) * half.z;
        return {center - e, center + e};
    }
    Vec3 r{radius, radius, radius};
    Vec3 a = SegmentStart(), b = SegmentEnd();
    return {Min(a, b) - r, Max(a, b) + r};
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    bool ra = IsRound(a), rb = IsRound(b);
    if (!ra && !rb) return OverlapBoxBox(a, b);
    if (!ra) return OverlapBoxRound(a, b);
    if (!rb) return OverlapBoxRound(b, a);
    return OverlapRoundRound(a, b);
}

bool Penetration(const WorldShape& mover, const WorldShape& other, Vec3& normal, float& depth) {
    // A box mover gets false even if it overlaps, with normal and depth untouched.
    if (!IsRound(mover)) return false;
    if (!IsRound(other)) return PenetrationRoundBox(mover, other, normal, depth);
    return PenetrationRoundRound(mover, other, normal, depth);
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    Vec3 ab = b - a;
    float len2 = ab.SqrLength();
    if (len2 <= kSegmentEps) return a;
    return a + ab * Clamp01(Dot(p - a, ab) / len2);
}

// Finds s on the first segment and t on the second that minimise the squared distance, and returns
// that distance. For (0,0,0)-(4,0,0) and (6,1,0)-(6,3,0), t comes out as -0.5 and is clamped to 0,
// s is 1, and the result is 4 + 1 = 5.
float ClosestBetweenSegments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= kSegmentEps && e <= kSegmentEps) {
        s = t = 0;
    } else if (a <= kSegmentEps) {
        t = Clamp01(f / e);
    } else {
        float c = Dot(d1, r);
        if (e <= kSegmentEps) {
            s = Clamp01(-c / a);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments: any s works; start from 0 and let the clamping below fix it.
            s = denom > kSegmentEps ? Clamp01((b * f - c * e) / denom) : 0.0f;
            // Best t for this s. If it falls outside 0..1 it is pinned to that end and s is solved
            // again, since the old s belonged to the unpinned t.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).SqrLength();
}

// p and d must be in the box's frame, with its centre at the origin. The result is 0 where the
// segment touches or enters the box; among equally near points tOut is the earliest tried.
float SegmentBoxDistanceSqr(Vec3 p, Vec3 d, Vec3 half, float& tOut) {
    // The squared distance is convex in t and quadratic between the values of t where the
    // segment crosses a face plane; minimise each piece exactly and keep the best.
    float ts[8];
    int n = 0;
    ts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these two faces never crosses them, and the division below would
        // be by 0.
        if (d[i] == 0) continue;
        for (float side : {-1.0f, 1.0f}) {
            float t = (side * half[i] - p[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    ts[n++] = 1;
    for (int i = 1; i < n; ++i)  // at most 8 values
        for (int k = i; k > 0 && ts[k] < ts[k - 1]; --k) std::swap(ts[k], ts[k - 1]);

    auto distAt = [&](float t) {
        Vec3 q = p + d * t;
        float sum = 0;
        for (int i = 0; i < 3; ++i) {
            float e = q[i] > half[i] ? q[i] - half[i] : (q[i] < -half[i] ? q[i] + half[i] : 0.0f);
            sum += e * e;
        }
        return sum;
    };

    float best = distAt(0);
    float bestT = 0;
    for (int k = 0; k + 1 < n; ++k) {
        float t0 = ts[k], t1 = ts[k + 1];
        if (t1 <= t0) continue;
        // Between neighbouring crossings the segment stays on the same side of each face plane, so
        // the midpoint tells which axes add distance.
        Vec3 mid = p + d * (0.5f * (t0 + t1));
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            float e;
            if (mid[i] > half[i]) {
                e = p[i] - half[i];
            } else if (mid[i] < -half[i]) {
                e = p[i] + half[i];
            } else {
                continue;
            }
            num += e * d[i];
            den += d[i] * d[i];
        }
        // Zero of the derivative, held to this piece. With half sizes 1, p (3,0,0) and d (-4,4,0),
        // the piece 0.25..0.5 has num -12 and den 32, so t is 0.375 and v 0.5. When den is 0 the
        // distance is constant here, and t0 serves.
        float t = den > 0 ? Clamp(-num / den, t0, t1) : t0;
        float v = distAt(t);
        if (v < best) {
            best = v;
            bestT = t;
        }
    }
    tOut = bestT;
    return best;
}

}  // namespace eng
