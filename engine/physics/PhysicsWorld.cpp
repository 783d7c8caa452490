#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

namespace {

constexpr size_t kNoSlot = static_cast<size_t>(-1);

bool IsSelfOrBelow(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {}

void PhysicsWorld::Register(Collider& c) {
    if (c.physicsId_ != 0) return;
    c.physicsId_ = nextId_++;
    c.slot_ = registry_.size();
    registry_.emplace_back(&c);
    solids_.emplace_back(&c);  // sorted out at the next step
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.slot_ == kNoSlot || c.slot_ >= registry_.size() || registry_[c.slot_].Get() != &c) return;
    registry_[c.slot_].Reset();
    c.slot_ = kNoSlot;
    hasHoles_ = true;
}

void PhysicsWorld::Compact() {
    if (!hasHoles_) return;
    size_t out = 0;
    for (size_t i = 0; i < registry_.size(); ++i) {
        Collider* c = registry_[i].Get();
        if (!c) continue;
        c->slot_ = out;
        registry_[out++] = registry_[i];
    }
    registry_.resize(out);
    hasHoles_ = false;
}

bool PhysicsWorld::TakesPart(const Collider& c) const {
    return c.physicsId_ != 0 && c.slot_ != kNoSlot && c.IsActiveAndEnabled() && !c.gameObject().IsBeingDestroyed();
}

bool PhysicsWorld::LayersMeet(int a, int b) const { return Meet(scene_.FindData<SceneInfo>(), a, b); }

bool PhysicsWorld::Meet(const SceneInfo* info, int a, int b) { return !info || info->LayersMeet(a, b); }

void PhysicsWorld::SetCellSize(float cellSize) {
    grid_.SetCellSize(cellSize);
    cellSizeChosen_ = true;
}

void PhysicsWorld::ReadSettings() {
    if (cellSizeChosen_) return;
    cellSizeChosen_ = true;
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    if (!info || !info->settings.is_object()) return;
    auto it = info->settings.find("physicsCellSize");
    if (it != info->settings.end() && it->is_number() && it->get<double>() > 0)
        grid_.SetCellSize(it->get<float>());
}

namespace {
int GroupOf(int layer) { return layer >= 0 && layer < 32 ? layer : BroadphaseGrid::kGroups - 1; }
}  // namespace

void PhysicsWorld::ReadLayers() {
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    if (layersRead_ && info == layersOf_) return;
    layersRead_ = true;
    layersOf_ = info;
    const int other = BroadphaseGrid::kGroups - 1;
    for (int g = 0; g < BroadphaseGrid::kGroups; ++g) {
        meets_[g] = 0;
        for (int h = 0; h < BroadphaseGrid::kGroups; ++h)
            if (g == other || h == other || Meet(info, g, h)) meets_[g] |= uint64_t{1} << h;
    }
}

bool PhysicsWorld::MeetFast(const SceneInfo* info, int a, int b) const {
    if (a >= 0 && a < 32 && b >= 0 && b < 32) return ((meets_[a] >> b) & 1u) != 0;
    return Meet(info, a, b);
}

void PhysicsWorld::FixedStep(float /*dt*/) {
    ReadSettings();
    ReadLayers();
    Compact();

    live_.clear();
    shapes_.clear();
    bounds_.clear();
    triggers_.clear();
    groups_.clear();
    solids_.clear();
    for (auto& r : registry_) {
        Collider* c = r.Get();
        if (!c) continue;
        if (!c->isTrigger) solids_.emplace_back(c);
        if (!TakesPart(*c)) continue;
        live_.push_back(c);
        shapes_.push_back(c->CachedShape());
        bounds_.push_back(shapes_.back().Bounds());
        triggers_.push_back(c->isTrigger ? 1 : 0);
        groups_.push_back(static_cast<uint8_t>(GroupOf(c->gameObject().layer)));
    }

    // live_ is in registration order and the pairs come sorted, so next_ is sorted by id.
    grid_.FindPairs(bounds_, triggers_, groups_, meets_, pairs_);
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    next_.clear();
    for (auto [i, j] : pairs_) {
        Collider* a = live_[i];
        Collider* b = live_[j];
        if (&a->gameObject() == &b->gameObject()) continue;
        if (!MeetFast(info, a->gameObject().layer, b->gameObject().layer)) continue;
        if (!Overlap(shapes_[i], shapes_[j])) continue;
        next_.push_back({a->physicsId_, b->physicsId_, Ref<Collider>(a), Ref<Collider>(b)});
    }

    exits_.clear();
    enters_.clear();
    stays_.clear();
    size_t o = 0, n = 0;
    while (o < contacts_.size() || n < next_.size()) {
        if (n == next_.size() || (o < contacts_.size() && KeyLess(contacts_[o], next_[n]))) {
            const Contact& old = contacts_[o++];
            Collider* a = old.a.Get();
            Collider* b = old.b.Get();
            if (a && b && TakesPart(*a) && TakesPart(*b)) exits_.push_back(old);
        } else if (o == contacts_.size() || KeyLess(next_[n], contacts_[o])) {
            enters_.push_back(next_[n++]);
        } else {
            stays_.push_back(next_[n++]);
            ++o;
        }
    }
    contacts_.swap(next_);

    // Leaving one zone before entering the next lets a handler track "the zone I am in".
    Dispatch(Phase::Exit, exits_);
    Dispatch(Phase::Enter, enters_);
    Dispatch(Phase::Stay, stays_);
}

void PhysicsWorld::Dispatch(Phase phase, const std::vector<Contact>& list) {
    for (const Contact& c : list) {
        Deliver(phase, c.a, c.b);
        Deliver(phase, c.b, c.a);
    }
}

void PhysicsWorld::Deliver(Phase phase, const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* s = self.Get();
    if (!s) return;
    GameObject& obj = s->gameObject();
    const Ref<GameObject> objRef(&obj);
    const size_t base = receivers_.size();
    for (auto& comp : obj.Components()) receivers_.emplace_back(comp.get());
    const size_t end = receivers_.size();

    for (size_t i = base; i < end; ++i) {
        // Every handler may have destroyed, deactivated or freed either side; look again.
        Ref<Component> receiver = receivers_[i];
        if (!objRef || !self) break;
        if (obj.IsBeingDestroyed() || !obj.ActiveInHierarchy()) break;
        Collider* o = other.Get();
        if (!o || o->gameObject().IsBeingDestroyed()) break;
        Component* c = receiver.Get();
        if (!c || !c->HasStarted()) continue;  // nothing reaches a component before its Start
        switch (phase) {
            case Phase::Enter: c->OnTriggerEnter(*o); break;
            case Phase::Stay: c->OnTriggerStay(*o); break;
            case Phase::Exit: c->OnTriggerExit(*o); break;
        }
    }
    receivers_.resize(base);
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const {
    uint64_t lo = std::min(a.physicsId_, b.physicsId_), hi = std::max(a.physicsId_, b.physicsId_);
    Contact key{lo, hi, {}, {}};
    return std::binary_search(contacts_.begin(), contacts_.end(), key, KeyLess);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) const {
    std::vector<Collider*> out;
    const WorldShape probe = WorldShape::Sphere(center, radius);
    const Aabb probeBounds = probe.Bounds();
    for (auto& r : registry_) {
        Collider* c = r.Get();
        if (!c || !TakesPart(*c)) continue;
        if (!includeTriggers && c->isTrigger) continue;
        int layer = c->gameObject().layer;
        if (layer < 0 || layer > 31 || ((layerMask >> layer) & 1u) == 0) continue;
        WorldShape s = c->CachedShape();
        if (s.Bounds().Overlaps(probeBounds) && Overlap(probe, s)) out.push_back(c);
    }
    return out;
}

void PhysicsWorld::GatherSolids(const Aabb& region, const Collider& mover, std::vector<WorldShape>& out) const {
    const GameObject& self = mover.gameObject();
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    for (auto& r : solids_) {
        Collider* c = r.Get();
        if (!c || c == &mover || c->isTrigger) continue;
        // Far away is the common case and, with the kept shape, the cheapest test.
        WorldShape s = c->CachedShape();
        if (!s.Bounds().Overlaps(region) || !TakesPart(*c)) continue;
        if (IsSelfOrBelow(c->gameObject(), self)) continue;
        if (!Meet(info, self.layer, c->gameObject().layer)) continue;
        out.push_back(s);
    }
}

}  // namespace eng
