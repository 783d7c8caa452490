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

}  // namespace

WorldShape CharacterController::Shape() const {
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    Vec3 c = t.Position() + t.Rotation() * Scale(scale, center);
    float rs = std::max(std::fabs(scale.x), std::fabs(scale.z));
    return WorldShape::VerticalCapsule(c, radius * rs, height * std::fabs(scale.y));
}

void CharacterController::Reflect(Reflector<CharacterController>& r) {
    ReflectCollider(r);
    r.Field("radius", &CharacterController::radius);
    r.Field("height", &CharacterController::height);
    r.Field("stepOffset", &CharacterController::stepOffset);
    r.Field("skinWidth", &CharacterController::skinWidth);
    r.Computed("isGrounded", [](const CharacterController& c) { return c.IsGrounded(); });
}

WorldShape CharacterController::At(Vec3 c) const {
    WorldShape s = capsule_;
    s.center = c;
    return s;
}

bool CharacterController::Deepest(const WorldShape& shape, Vec3& normal, float& depth) const {
    bool found = false;
    for (const WorldShape& solid : solids_) {
        Vec3 n;
        float d;
        if (!Penetration(shape, solid, n, d)) continue;
        if (!found || d > depth) {
            normal = n;
            depth = d;
            found = true;
        }
    }
    return found;
}

Vec3 CharacterController::Slide(Vec3 c, Vec3 delta) const {
    c += delta;
    // Pushing out along the normal drops only the part of the motion that went into the surface,
    // which is the slide along it.
    for (int it = 0; it < kResolveIterations; ++it) {
        Vec3 n;
        float depth;
        if (!Deepest(At(c), n, depth)) break;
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

Vec3 CharacterController::SubMove(Vec3 c0, Vec3 d, bool mayStep) const {
    Vec3 plain = Slide(c0, d);
    Vec3 flat{d.x, 0, d.z};
    float len = flat.Length();
    if (stepOffset <= 0 || len < 1e-6f || d.y > 0) return plain;
    Vec3 dir = flat / len;
    float plainProgress = Dot(plain - c0, dir);
    if (plainProgress >= len * 0.999f) return plain;
    if (!mayStep && !TouchesGround(plain)) return plain;

    // Held back while walking: try up by stepOffset, across, and down onto what is there.
    Vec3 up = Slide(c0, {0, stepOffset, 0});
    float lifted = up.y - c0.y;
    if (lifted <= kSeparation) return plain;
    Vec3 across = Slide(up, flat);
    Vec3 down = Slide(across, {0, d.y - lifted - skinWidth, 0});
    if (down.y - c0.y > stepOffset + skinWidth) return plain;
    if (Dot(down - c0, dir) <= plainProgress + 1e-4f) return plain;
    if (!TouchesGround(down)) return plain;
    return down;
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
        c = SubMove(c, part, grounded);
        grounded = TouchesGround(c);
    }
    grounded_ = grounded;
    t.SetPosition(startPosition + (c - start));

    float dt = scene().time.deltaTime;
    velocity_ = dt > 0 ? (c - start) / dt : Vec3{};
}

}  // namespace eng
