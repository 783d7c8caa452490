#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

WorldShape Collider::StandingCapsule(float radius, float height) const {
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    Vec3 c = t.Position() + t.Rotation() * Scale(scale, center);
    float rs = std::max(std::fabs(scale.x), std::fabs(scale.z));
    return WorldShape::VerticalCapsule(c, radius * rs, height * std::fabs(scale.y));
}

void Collider::Awake() { scene().System<PhysicsWorld>().Register(*this); }

void Collider::OnDestroy() {
    // FindSystem: a scene being torn down must not create a world just to leave it.
    if (auto* world = scene().FindSystem<PhysicsWorld>()) world->Unregister(*this);
}

namespace {

// Bit for bit, all eight (the unused ones are zero on both sides).
bool SameInputs(const float* a, const float* b) {
    uint64_t x[4], y[4];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

}  // namespace

bool Collider::ShapeKept(uint32_t serial) const {
    if (serial != shapeSerial_ || inputCount_ < 0 || keptVersion_ != transform().Version()) return false;
    return InputsAre(inputs_);
}

bool Collider::InputsAre(const float* kept) const {
    float in[8] = {};
    return ShapeInputs(in) == inputCount_ && SameInputs(in, kept);
}

const WorldShape& Collider::CachedShape() const {
    float in[8] = {};
    const int n = ShapeInputs(in);
    const bool keepable = n >= 0 && n <= 8;
    const Transform& t = transform();
    // The version needs no refresh: it grows when the placement is marked stale, and the kept
    // shape was made from a current one.
    if (keepable && n == inputCount_ && keptVersion_ == t.Version() && SameInputs(in, inputs_)) return kept_;
    kept_ = Shape();
    ++shapeSerial_;
    inputCount_ = keepable ? n : -1;
    if (keepable) {
        keptVersion_ = t.Version();
        std::memcpy(inputs_, in, sizeof inputs_);
    }
    return kept_;
}

}  // namespace eng
