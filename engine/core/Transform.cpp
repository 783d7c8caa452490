#include "engine/core/Transform.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

static const Transform* ParentOf(const Transform& t) {
    GameObject* p = t.Owner().Parent();
    return p ? &p->transform : nullptr;
}

void Transform::Changed() {
    if (stale_) return;  // its descendants are stale already
    // Iterative: a file may nest objects deeper than the stack would allow recursion. The
    // list is kept between calls, so moving an object with children allocates nothing.
    static thread_local std::vector<Transform*> more;
    more.clear();
    for (Transform* t = this; t;) {
        t->stale_ = true;
        ++t->version_;
        for (GameObject* c : t->owner_.Children())
            if (!c->transform.stale_) more.push_back(&c->transform);
        if (more.empty()) break;
        t = more.back();
        more.pop_back();
    }
}

void Transform::ComputeFrom(const Transform* p) const {
    // The same operations in the same order as composing the chain one level at a time, so the
    // results are bit for bit those of walking up from scratch.
    if (p) {
        position_ = p->position_ + p->rotation_ * Scale(p->scale_, localPosition_);
        rotation_ = (p->rotation_ * localRotation_).Normalized();
        scale_ = Scale(p->scale_, localScale_);
    } else {
        position_ = localPosition_;
        rotation_ = localRotation_;
        scale_ = localScale_;
    }
    stale_ = false;
}

void Transform::Recompute() const {
    // The stale ones form a run from here up to below the first current ancestor.
    constexpr int kFast = 32;
    const Transform* fast[kFast];
    std::vector<const Transform*> slow;
    int n = 0;
    const Transform* t = this;
    for (; t && t->stale_; t = ParentOf(*t)) {
        if (n < kFast) fast[n] = t;
        else slow.push_back(t);
        ++n;
    }
    for (int i = n - 1; i >= 0; --i) {
        const Transform* s = i < kFast ? fast[i] : slow[static_cast<size_t>(i - kFast)];
        s->ComputeFrom(ParentOf(*s));
    }
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = ParentOf(*this);
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    const Transform* p = ParentOf(*this);
    SetLocalRotation(p ? (p->Rotation().Inverse() * world).Normalized() : world.Normalized());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    return position_ + rotation_ * Scale(scale_, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Refresh();
    Vec3 v = rotation_.Inverse() * (world - position_);
    Vec3 s = scale_;
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace eng
