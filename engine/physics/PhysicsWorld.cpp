#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"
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
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
    }
    Proxy& p = proxies_[slot];
    p = Proxy{};
    p.collider = Ref<Collider>(&c);
    p.id = c.physicsId_;
    // A candidate for GatherSolids until the next step says it is a trigger.
    p.solid = true;
    c.slot_ = slot;
    solids_.push_back(slot);  // the newest registration: the list stays in registration order
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.slot_ == kNoSlot || c.slot_ >= proxies_.size() || proxies_[c.slot_].collider.Get() != &c) return;
    const auto slot = static_cast<uint32_t>(c.slot_);
    Drop(slot);
    c.slot_ = kNoSlot;
}

void PhysicsWorld::Drop(uint32_t slot) {
    Proxy& p = proxies_[slot];
    grid_.Remove(slot);
    p.collider.Reset();
    p.id = 0;  // contacts that name it no longer match
    p.live = false;
    // Reused only after the next step has taken it out of solids_.
    released_.push_back(slot);
    solidsStale_ = true;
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
    if (!info || !info->Settings().is_object()) return;
    auto it = info->Settings().find("physicsCellSize");
    if (it != info->Settings().end() && it->is_number() && it->get<double>() > 0)
        grid_.SetCellSize(it->get<float>());
}

namespace {
int GroupOf(int layer) { return layer >= 0 && layer < 32 ? layer : BroadphaseGrid::kGroups - 1; }
}  // namespace

bool PhysicsWorld::ReadLayers() {
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    if (layersRead_ && info == layersOf_) return false;
    layersRead_ = true;
    layersOf_ = info;
    const int other = BroadphaseGrid::kGroups - 1;
    for (int g = 0; g < BroadphaseGrid::kGroups; ++g) {
        meets_[g] = 0;
        for (int h = 0; h < BroadphaseGrid::kGroups; ++h)
            if (g == other || h == other || Meet(info, g, h)) meets_[g] |= uint64_t{1} << h;
    }
    return true;
}

bool PhysicsWorld::MeetFast(const SceneInfo* info, int a, int b) const {
    if (a >= 0 && a < 32 && b >= 0 && b < 32) return ((meets_[a] >> b) & 1u) != 0;
    return Meet(info, a, b);
}

bool PhysicsWorld::Update(uint32_t slot, Collider& c) {
    Proxy& p = proxies_[slot];
    const WorldShape& shape = c.CachedShape();
    const uint32_t serial = c.ShapeSerial();
    const int layer = c.gameObject().layer;
    // The same serial is the same shape; a shape made afresh may still come out the same.
    if (p.live && p.trigger == c.isTrigger && p.layer == layer &&
        (serial == p.serial || std::memcmp(&shape, &p.shape, sizeof shape) == 0)) {
        p.serial = serial;
        return false;
    }
    p.serial = serial;
    p.shape = shape;
    p.bounds = shape.Bounds();
    p.trigger = c.isTrigger;
    p.layer = layer;
    p.group = static_cast<uint8_t>(GroupOf(layer));
    p.live = true;
    grid_.Place(slot, p.bounds, p.group);
    return true;
}

void PhysicsWorld::FindNewContacts(uint32_t slot, const SceneInfo* info) {
    const Proxy& p = proxies_[slot];
    Collider* a = p.collider.Get();
    near_.clear();
    grid_.Near(slot, meets_, near_);
    for (uint32_t j : near_) {
        const Proxy& q = proxies_[j];
        // Two that both changed meet twice: the lower slot keeps the pair.
        if (q.dirty == step_ && j < slot) continue;
        if (!p.trigger && !q.trigger) continue;
        Collider* b = q.collider.Get();
        if (!b || &a->gameObject() == &b->gameObject()) continue;
        if (!MeetFast(info, p.layer, q.layer)) continue;
        // The older collider's shape first, as a pass over all of them in order would test it.
        if (p.id < q.id) {
            if (Overlap(p.shape, q.shape)) found_.push_back({p.id, q.id, p.collider, q.collider, slot, j});
        } else if (Overlap(q.shape, p.shape)) {
            found_.push_back({q.id, p.id, q.collider, p.collider, j, slot});
        }
    }
}

void PhysicsWorld::RebuildSolids() {
    solids_.clear();
    for (uint32_t slot = 0; slot < proxies_.size(); ++slot)
        if (proxies_[slot].id != 0 && proxies_[slot].solid) solids_.push_back(slot);
    std::sort(solids_.begin(), solids_.end(),
              [this](uint32_t x, uint32_t y) { return proxies_[x].id < proxies_[y].id; });
    solidsStale_ = false;
}

void PhysicsWorld::FixedStep(float dt) {
    // The contacts being delivered are the ones a nested step would replace.
    ENG_ASSERT(!stepping_, "physics stepped from inside its own step");
    if (stepping_) return;
    stepping_ = true;
    Step(dt);
    stepping_ = false;
}

void PhysicsWorld::Step(float /*dt*/) {
    ReadSettings();
    const bool relayered = ReadLayers();
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    ++step_;

    // Every collider is looked at (a compare or two when it is at rest); only those that moved,
    // changed or came and went are looked up in the grid.
    changed_.clear();
    for (uint32_t slot = 0; slot < proxies_.size(); ++slot) {
        Proxy& p = proxies_[slot];
        if (p.id == 0) continue;
        Collider* c = p.collider.Get();
        if (!c) {  // freed without leaving (not expected): its contacts end silently
            Drop(slot);
            continue;
        }
        if (p.solid == c->isTrigger) {
            p.solid = !c->isTrigger;
            solidsStale_ = true;
        }
        if (!TakesPart(*c)) {
            if (p.live) {
                grid_.Remove(slot);
                p.live = false;
                p.dirty = step_;
            }
            continue;
        }
        // At rest (the common case): filed with the same flag, layer and shape; no call made.
        const bool rests = p.live && p.trigger == c->isTrigger && p.layer == c->gameObject().layer && c->ShapeKept(p.serial);
        if ((!rests && Update(slot, *c)) || relayered) {
            p.dirty = step_;
            changed_.push_back(slot);
        }
    }
    if (solidsStale_) RebuildSolids();
    for (uint32_t slot : released_) freeSlots_.push_back(slot);
    released_.clear();

    // Contacts between two colliders that did not change stay as they were; the changed ones
    // find theirs afresh.
    next_.clear();
    for (const Contact& k : contacts_) {
        const Proxy& a = proxies_[k.slotA];
        const Proxy& b = proxies_[k.slotB];
        if (a.id != k.idA || b.id != k.idB || a.dirty == step_ || b.dirty == step_) continue;
        next_.push_back(k);
    }
    found_.clear();
    for (uint32_t slot : changed_) FindNewContacts(slot, info);
    if (!found_.empty()) {
        std::sort(found_.begin(), found_.end(), KeyLess);
        merged_.clear();
        std::merge(next_.begin(), next_.end(), found_.begin(), found_.end(), std::back_inserter(merged_), KeyLess);
        next_.swap(merged_);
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
            enters_.push_back(static_cast<uint32_t>(n++));
        } else {
            stays_.push_back(static_cast<uint32_t>(n++));
            ++o;
        }
    }
    contacts_.swap(next_);

    // Leaving one zone before entering the next lets a handler track "the zone I am in".
    Dispatch(Phase::Exit, exits_);
    Dispatch(Phase::Enter, enters_);
    Dispatch(Phase::Stay, stays_);
}

void PhysicsWorld::Dispatch(Phase phase, const std::vector<uint32_t>& at) {
    for (uint32_t i : at) {
        const Contact& c = contacts_[i];
        Deliver(phase, c.a, c.slotA, c.b);
        Deliver(phase, c.b, c.slotB, c.a);
    }
}

void PhysicsWorld::Dispatch(Phase phase, const std::vector<Contact>& list) {
    for (const Contact& c : list) {
        Deliver(phase, c.a, c.slotA, c.b);
        Deliver(phase, c.b, c.slotB, c.a);
    }
}

void PhysicsWorld::Deliver(Phase phase, const Ref<Collider>& self, uint32_t selfSlot, const Ref<Collider>& other) {
    Collider* s = self.Get();
    if (!s) return;
    GameObject& obj = s->gameObject();
    const uint8_t call = phase == Phase::Enter  ? Component::kEnterCall
                         : phase == Phase::Stay ? Component::kStayCall
                                                : Component::kExitCall;
    // Most objects have no handler for most calls (stays above all). What the components may
    // handle is kept per collider until the object's list changes; calls found not overridden
    // only ever drop out, so a kept "may" is at worst a walk that finds nothing.
    Proxy* p = selfSlot < proxies_.size() && proxies_[selfSlot].collider.GetHandle() == self.GetHandle()
                   ? &proxies_[selfSlot]
                   : nullptr;
    if (p && p->handlersKnown && p->handlersOf == obj.ComponentsVersion() && (p->handlers & call) == 0) return;
    const size_t base = receivers_.size();
    uint8_t handlers = 0;
    for (auto& comp : obj.Components()) {
        for (uint8_t bit : {Component::kEnterCall, Component::kStayCall, Component::kExitCall})
            if (comp->MayOverride(bit)) handlers |= bit;
        if (comp->MayOverride(call)) receivers_.emplace_back(comp.get());
    }
    if (p) {
        p->handlersKnown = true;
        p->handlers = handlers;
        p->handlersOf = obj.ComponentsVersion();
    }
    const size_t end = receivers_.size();
    if (end == base) return;
    const Ref<GameObject> objRef(&obj);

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
    Contact key{lo, hi, {}, {}, 0, 0};
    return std::binary_search(contacts_.begin(), contacts_.end(), key, KeyLess);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) const {
    std::vector<Collider*> out;
    const WorldShape probe = WorldShape::Sphere(center, radius);
    const Aabb probeBounds = probe.Bounds();
    for (const Proxy& p : proxies_) {
        Collider* c = p.collider.Get();
        if (!c || !TakesPart(*c)) continue;
        if (!includeTriggers && c->isTrigger) continue;
        int layer = c->gameObject().layer;
        if (layer < 0 || layer > 31 || ((layerMask >> layer) & 1u) == 0) continue;
        const WorldShape& s = c->CachedShape();
        if (s.Bounds().Overlaps(probeBounds) && Overlap(probe, s)) out.push_back(c);
    }
    // Slots are reused, so their order is not the order of registration.
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->physicsId_ < y->physicsId_; });
    return out;
}

void PhysicsWorld::GatherSolids(const Aabb& region, const Collider& mover, std::vector<WorldShape>& out) const {
    const GameObject& self = mover.gameObject();
    const SceneInfo* info = scene_.FindData<SceneInfo>();
    for (uint32_t slot : solids_) {
        const Proxy& p = proxies_[slot];
        Collider* c = p.collider.Get();
        if (!c || c == &mover || c->isTrigger) continue;
        // Far away is the common case and, with the kept shape and the bounds the last step took
        // of it, the cheapest test.
        const bool kept = p.live && c->ShapeKept(p.serial);
        const WorldShape& s = kept ? p.shape : c->CachedShape();
        if (!(kept ? p.bounds : s.Bounds()).Overlaps(region) || !TakesPart(*c)) continue;
        if (IsSelfOrBelow(c->gameObject(), self)) continue;
        if (!Meet(info, self.layer, c->gameObject().layer)) continue;
        out.push_back(s);
    }
}

std::string PhysicsWorld::Validate() const {
    const auto slotName = [](size_t slot) { return "physics slot " + std::to_string(slot); };
    std::vector<bool> free(proxies_.size(), false);
    for (uint32_t slot : freeSlots_) {
        if (slot >= proxies_.size()) return "a free " + slotName(slot) + " is past the proxies";
        if (free[slot]) return slotName(slot) + " is free twice";
        free[slot] = true;
        if (proxies_[slot].id != 0) return slotName(slot) + " is free but holds collider " + std::to_string(proxies_[slot].id);
    }
    for (uint32_t slot : released_)
        if (slot >= proxies_.size() || proxies_[slot].id != 0) return "released " + slotName(slot) + " is still taken";
    for (size_t slot = 0; slot < proxies_.size(); ++slot) {
        const Proxy& p = proxies_[slot];
        if (p.id == 0) {
            if (p.live) return slotName(slot) + " is empty but filed as live";
            continue;
        }
        if (p.id >= nextId_) return slotName(slot) + " holds collider " + std::to_string(p.id) + ", never handed out";
        const Collider* c = p.collider.Get();
        // Freed without leaving is tolerated (the next step drops it); a live collider must agree.
        if (c && (c->physicsId_ != p.id || c->slot_ != slot))
            return slotName(slot) + " and its collider on \"" + c->gameObject().Path() + "\" disagree on id or slot";
        if (p.live != grid_.Contains(static_cast<uint32_t>(slot)))
            return slotName(slot) + (p.live ? " is live but not in the grid" : " is in the grid but not live");
    }
    for (size_t i = 0; i < contacts_.size(); ++i) {
        const Contact& k = contacts_[i];
        const auto which = [&] { return "contact " + std::to_string(k.idA) + "-" + std::to_string(k.idB); };
        if (k.idA >= k.idB) return which() + " does not name the older collider first";
        if (i > 0 && !KeyLess(contacts_[i - 1], k)) return which() + " is out of order or twice in the contacts";
        if (k.slotA >= proxies_.size() || k.slotB >= proxies_.size()) return which() + " names a slot past the proxies";
        const Proxy& a = proxies_[k.slotA];
        const Proxy& b = proxies_[k.slotB];
        // A side that left since the step no longer matches its slot: the next step ends it.
        if (a.id != k.idA || b.id != k.idB) continue;
        if (!a.trigger && !b.trigger) return which() + " joins two solid colliders";
        const Collider* ca = k.a.Get();
        const Collider* cb = k.b.Get();
        if (ca && cb && &ca->gameObject() == &cb->gameObject()) return which() + " joins two colliders of one object";
    }
    return {};
}

}  // namespace eng
