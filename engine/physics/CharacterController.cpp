#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {

// Resolved contacts are left this far apart, so rounding does not find them again at once.
constexpr float kSeparation = 1e-4f;
constexpr int kResolveIterations = 6;
constexpr int kMaxSubsteps = 64;
constexpr float kMinSubstep = 0.01f;
// Contacts facing up at least this much stop a drop onto a ledge.
constexpr float kSupportNormalY = 0.05f;
constexpr int kDropHalvings = 16;
// A contact normal with at least this much along both flat axes of a box meets its upright edge.
constexpr float kEdgeShare = 0.02f;
// Passes that give back the pace a corner took; each follows the turn a little further.
constexpr int kCornerPasses = 2;

bool IsCorner(const WorldShape& solid, Vec3 normal) {
    if (solid.kind != ShapeKind::Box) return true;
    return std::fabs(Dot(normal, solid.axes[0])) > kEdgeShare && std::fabs(Dot(normal, solid.axes[2])) > kEdgeShare;
}

}  // namespace

WorldShape CharacterController::Shape() const { return StandingCapsule(radius, height); }

void CharacterController::Reflect(Reflector<CharacterController>& r) {
    ReflectCollider(r);
    r.Field("radius", &CharacterController::radius).Min(0).Unit("units");
    r.Field("height", &CharacterController::height).Min(0).Unit("units");
    r.Field("stepOffset", &CharacterController::stepOffset).Min(0).Unit("units");
    r.Field("skinWidth", &CharacterController::skinWidth).Positive().Unit("units");
    r.Field("slideRoundCorners", &CharacterController::slideRoundCorners);
    r.Computed("isGrounded", [](const CharacterController& c) { return c.IsGrounded(); });
}

WorldShape CharacterController::At(Vec3 c) const {
    WorldShape s = capsule_;
    s.center = c;
    return s;
}

bool CharacterController::Deepest(const WorldShape& shape, Vec3& normal, float& depth, bool* corner) const {
    bool found = false;
    for (const WorldShape& solid : solids_) {
        Vec3 n;
        float d;
        if (!Penetration(shape, solid, n, d)) continue;
        if (!found || d > depth) {
            normal = n;
            depth = d;
            found = true;
            if (corner) *corner = IsCorner(solid, n);
        }
    }
    return found;
}

Vec3 CharacterController::Slide(Vec3 c, Vec3 delta, bool* cornered) const {
    c += delta;
    // Pushing out along the normal drops only the part of the motion that went into the surface,
    // which is the slide along it.
    for (int it = 0; it < kResolveIterations; ++it) {
        Vec3 n;
        float depth;
        bool corner = false;
        if (!Deepest(At(c), n, depth, &corner)) break;
        // Only upright contacts turn the walk; the floor under the feet is no corner.
        if (cornered && corner && std::fabs(n.y) < kGroundNormalY) *cornered = true;
        // Steeper than ground: pushed straight back as from an upright wall, so the round bottom
        // does not ride up ledges and steep slopes.
        if (n.y >= 0 && n.y < kGroundNormalY) {
            Vec3 flat{n.x, 0, n.z};
            float len = flat.Length();
            if (len > 1e-4f) {
                n = flat / len;
                depth /= len;
            }
        }
        c += n * (depth + kSeparation);
    }
    return c;
}

bool CharacterController::SupportAt(Vec3 c, float& supportY) const {
    WorldShape shape = At(c);
    bool found = false;
    float deepest = 0;
    Vec3 normal;
    for (const WorldShape& solid : solids_) {
        Vec3 n;
        float d;
        if (!Penetration(shape, solid, n, d) || n.y <= kSupportNormalY || d <= 0) continue;
        if (!found || d > deepest) {
            deepest = d;
            normal = n;
            found = true;
        }
    }
    // The touching point sits on the lower rounded end, where the normal leaves it.
    if (found) supportY = shape.SegmentStart().y - normal.y * shape.radius;
    return found;
}

bool CharacterController::Drop(Vec3 from, float distance, Vec3& rest, float& supportY) const {
    if (SupportAt(from, supportY)) {
        rest = from;
        return true;
    }
    // Strides of half the radius find anything the capsule would pass through; halving then
    // finds where it comes to rest.
    const float stride = std::max(0.5f * capsule_.radius, kMinSubstep);
    float freeT = 0;
    float y;
    for (float t = std::min(stride, distance);; t = std::min(t + stride, distance)) {
        if (SupportAt(from - Vec3{0, t, 0}, y)) {
            float hitT = t;
            for (int i = 0; i < kDropHalvings; ++i) {
                float mid = 0.5f * (freeT + hitT);
                if (SupportAt(from - Vec3{0, mid, 0}, y))
                    hitT = mid;
                else
                    freeT = mid;
            }
            SupportAt(from - Vec3{0, hitT, 0}, supportY);
            rest = from - Vec3{0, freeT, 0};
            return true;
        }
        freeT = t;
        if (t >= distance) break;
    }
    rest = from - Vec3{0, distance, 0};
    return false;
}

Vec3 CharacterController::RoundCorner(Vec3 from, Vec3 d, Vec3 slid) const {
    const float wanted = std::hypot(d.x, d.z);
    for (int pass = 0; pass < kCornerPasses; ++pass) {
        Vec3 made{slid.x - from.x, 0, slid.z - from.z};
        float length = made.Length();
        // Turned back, or held head-on: no way round to keep to.
        if (length < 1e-6f || length >= wanted * 0.999f || made.x * d.x + made.z * d.z <= 0) break;
        bool cornered = false;
        slid = Slide(slid, made * ((wanted - length) / length), &cornered);
        if (!cornered) break;
    }
    return slid;
}

Vec3 CharacterController::SubMove(Vec3 c0, Vec3 d, bool mayStep, bool& stepped) const {
    stepped = false;
    bool cornered = false;
    Vec3 plain = Slide(c0, d, slideRoundCorners ? &cornered : nullptr);
    if (cornered) plain = RoundCorner(c0, d, plain);
    Vec3 flat{d.x, 0, d.z};
    float len = flat.Length();
    if (stepOffset <= 0 || len < 1e-6f || d.y > 0) return plain;
    Vec3 dir = flat / len;
    float plainProgress = Dot(plain - c0, dir);
    if (plainProgress >= len * 0.999f) return plain;
    if (!mayStep && !TouchesGround(plain)) return plain;

    // Held back while walking: try up by stepOffset, across, and straight down onto what is
    // there. Taken when that gets further and what it lands on is no higher than stepOffset
    // above the feet; the landing may be on the ledge's edge, which the next steps walk over.
    Vec3 up = Slide(c0, {0, stepOffset, 0});
    float lifted = up.y - c0.y;
    if (lifted <= kSeparation) return plain;
    Vec3 across = Slide(up, flat);
    Vec3 rest;
    float supportY;
    if (!Drop(across, lifted + skinWidth - d.y, rest, supportY)) return plain;
    float feet = c0.y - capsule_.halfSegment - capsule_.radius;
    if (supportY > feet + stepOffset + skinWidth) return plain;
    if (Dot(rest - c0, dir) <= plainProgress + 1e-4f) return plain;
    stepped = true;
    return rest;
}

bool CharacterController::TouchesGround(Vec3 c) const {
    WorldShape probe = At(c);
    probe.radius += skinWidth;
    for (const WorldShape& solid : solids_) {
        Vec3 n;
        float d;
        if (Penetration(probe, solid, n, d) && n.y > kGroundNormalY) return true;
    }
    return false;
}

void CharacterController::Move(Vec3 displacement) {
    if (!HasAwoken() || !IsActiveAndEnabled()) return;
    Transform& t = transform();
    const Vec3 startPosition = t.Position();
    capsule_ = Shape();
    const Vec3 start = capsule_.center;

    float length = displacement.Length();
    float maxStep = std::max(0.5f * capsule_.radius, kMinSubstep);
    int steps = static_cast<int>(std::ceil(length / maxStep));
    steps = std::clamp(steps, 1, kMaxSubsteps);

    Aabb from = capsule_.Bounds();
    Aabb to{from.min + displacement, from.max + displacement};
    Aabb region = from.Union(to).Grown(stepOffset + skinWidth + 0.01f);
    solids_.clear();
    scene().System<PhysicsWorld>().GatherSolids(region, *this, solids_);

    Vec3 c = start;
    bool grounded = grounded_;
    const Vec3 part = displacement / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        bool stepped;
        c = SubMove(c, part, grounded, stepped);
        grounded = stepped || TouchesGround(c);
    }
    grounded_ = grounded;
    t.SetPosition(startPosition + (c - start));

    float dt = scene().time.deltaTime;
    velocity_ = dt > 0 ? (c - start) / dt : Vec3{};
}

}  // namespace eng
