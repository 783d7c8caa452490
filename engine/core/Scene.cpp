#include "engine/core/Scene.h"

#include <algorithm>

namespace eng {

// Scheduled times are sums of float delays; this absorbs their rounding.
static constexpr double kTimeEpsilon = 1e-7;

Scene::Scene(Services* services) : services_(services) {
    random_ = services_ ? services_->Get<Random>() : nullptr;
    if (!random_) {
        ownRandom_ = std::make_unique<Random>(1);
        random_ = ownRandom_.get();
    }
}

Scene::~Scene() { Clear(); }

void Scene::Clear() {
    ENG_ASSERT(!inFrame_, "scene cleared from inside its own frame");
    if (inFrame_) return;
    // Components may reach systems from OnDestroy, so objects go before systems. Those calls
    // walk every object's list, which must stay as it is until they are done.
    clearing_ = true;
    for (auto& o : objects_)
        if (o)
            for (auto& c : o->components_)
                if (c->awoken_) c->OnDestroy();
    clearing_ = false;
    batchDepth_ = 0;
    batched_.clear();
    ++componentsFreed_;
    for (auto& list : phases_) list.clear();
    for (auto& list : arrivals_) list.clear();
    startQueue_.clear();
    startWaiting_.clear();
    buckets_.clear();
    bucketList_.clear();
    queries_.clear();
    roots_.clear();
    rootOrderStale_ = false;
    objects_.clear();
    liveObjects_ = 0;
    routines_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    delayedDestroys_.clear();
    for (auto& stage : stages_) stage.clear();
    systems_.clear();
    // Systems may keep data of the scene, so they go first, newest first.
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    data_.clear();
}

// ---- Objects and components ------------------------------------------------------------------

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    ENG_ASSERT(!parent || &parent->GetScene() == this, "parent belongs to another scene");
    ENG_ASSERT(!parent || !parent->destroyPending_, "created under an object being destroyed");
    ENG_ASSERT(!clearing_, "object created while the scene is being cleared");
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    raw->slot_ = objects_.size();
    objects_.push_back(std::move(obj));
    ++liveObjects_;
    raw->parent_ = parent;
    raw->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    AppendSibling(*raw);
    if (batchDepth_ > 0) NoteBatched(*raw);
    return raw;
}

void Scene::AppendSibling(GameObject& object) {
    auto& list = SiblingsOf(object.parent_);
    object.siblingAt_ = list.size();  // right even in a stale list: nothing follows it
    list.push_back(&object);
}

void Scene::RenumberSiblings(const GameObject* parent) const {
    bool& stale = parent ? parent->childOrderStale_ : rootOrderStale_;
    if (!stale) return;
    const auto& list = parent ? parent->children_ : roots_;
    for (size_t i = 0; i < list.size(); ++i) list[i]->siblingAt_ = i;
    stale = false;
}

Component* Scene::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
    ENG_ASSERT(&object.GetScene() == this, "component added to another scene's object");
    ENG_ASSERT(component && !component->owner_, "component is null or already attached");
    // Its list is being walked for OnDestroy (a handler adding to its own object as it goes).
    ENG_ASSERT(!clearing_ && !object.doomed_, "component added to an object whose components are being freed");
    Component* c = component.get();
    c->owner_ = &object;
    object.components_.push_back(std::move(component));
    ++object.componentsVersion_;
    RegisterComponent(*c);
    if (batchDepth_ > 0) NoteBatched(object);
    else if (object.activeInHierarchy_) AwakeComponent(*c);
    return c;
}

void Scene::RegisterComponent(Component& c) {
    c.sequence_ = nextSequence_++;
    c.order_ = c.ExecutionOrder();
    for (auto& a : arrivals_) a.push_back({&c, c.GetHandle()});
    AddToIndex(c);
}

void Scene::RemoveComponentNow(Component& component) {
    GameObject& owner = component.gameObject();
    auto has = [&] {
        return std::find_if(owner.components_.begin(), owner.components_.end(),
                            [&](auto& c) { return c.get() == &component; });
    };
    ENG_ASSERT(has() != owner.components_.end(), "component is not on its object's list");
    if (has() == owner.components_.end()) return;
    // The owner's list is being walked for OnDestroy: the component goes with its object.
    ENG_ASSERT(!clearing_ && !owner.doomed_, "component removed while its object's components are being freed");
    if (clearing_ || owner.doomed_) return;
    if (component.awoken_) component.OnDestroy();
    scheduler_.DropOwner(component.GetHandle());
    // Find again: OnDestroy may have changed the list. Phase lists drop it by its handle.
    auto it = has();
    if (it == owner.components_.end()) return;
    RemoveFromIndex(component);
    ++componentsFreed_;
    owner.components_.erase(it);
    ++owner.componentsVersion_;
}

void Scene::SetActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    const bool was = object.activeInHierarchy_;
    object.RefreshActiveInHierarchy();
    if (!was && object.activeInHierarchy_) AwakeShown(object);
}

bool Scene::Reparent(GameObject& object, GameObject* parent) {
    ENG_ASSERT(!parent || &parent->GetScene() == this, "parent belongs to another scene");
    const bool was = object.activeInHierarchy_;
    auto& from = SiblingsOf(object.parent_);
    auto it = std::find(from.begin(), from.end(), &object);
    ENG_ASSERT(it != from.end(), "object is missing from its parent's children");
    if (it != from.end()) {
        if (it + 1 != from.end()) (object.parent_ ? object.parent_->childOrderStale_ : rootOrderStale_) = true;
        from.erase(it);
    }
    object.parent_ = parent;
    AppendSibling(object);
    object.transform.Changed();
    object.RefreshActiveInHierarchy();
    return !was && object.activeInHierarchy_;
}

void Scene::AwakeShown(GameObject& object) {
    if (batchDepth_ > 0) NoteBatched(object);
    else AwakeTree(object);
}

void Scene::AddRoutine(Component& owner, std::function<bool()> step) {
    routines_.push_back({Ref<Component>(&owner), std::move(step), time.frameCount});
}

// ---- Creation calls ----------------------------------------------------------------------------

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::NoteBatched(GameObject& o) {
    if (o.batchMark_) return;
    o.batchMark_ = true;
    batched_.emplace_back(&o);
}

void Scene::EndBatch() {
    ENG_ASSERT(batchDepth_ > 0, "EndBatch without BeginBatch");
    if (--batchDepth_ > 0) return;
    batchDepth_ = 0;
    // Only what the batch touched wakes: the topmost touched objects, in hierarchy order (their
    // descendants follow in AwakeTree). Everything else already awoke when it was shown.
    std::vector<Ref<GameObject>> touched;
    touched.swap(batched_);
    std::vector<GameObject*> tops;
    for (auto& r : touched) {
        GameObject* o = r.Get();
        if (!o) continue;
        bool covered = false;
        for (GameObject* p = o->parent_; p && !covered; p = p->parent_) covered = p->batchMark_;
        if (!covered) tops.push_back(o);
    }
    for (auto& r : touched)
        if (GameObject* o = r.Get()) o->batchMark_ = false;
    std::sort(tops.begin(), tops.end(), [this](GameObject* a, GameObject* b) { return ComesBefore(*a, *b); });
    std::vector<Ref<GameObject>> order(tops.begin(), tops.end());
    for (auto& r : order)
        if (auto* o = r.Get()) AwakeTree(*o);
}

void Scene::AwakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    startQueue_.emplace_back(&c);
    c.Awake();
}

void Scene::AwakeTree(GameObject& root) {
    Ref<GameObject> self(&root);
    if (!root.ActiveInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : root.components_) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (auto* p = c.Get()) AwakeComponent(*p);
    if (!self) return;
    std::vector<Ref<GameObject>> kids(root.children_.begin(), root.children_.end());
    for (auto& k : kids)
        if (auto* child = k.Get())
            if (child->Parent() == &root) AwakeTree(*child);
}

// ---- Destruction -------------------------------------------------------------------------------

void Scene::MarkDestroyed(GameObject& o) {
    std::vector<GameObject*> todo{&o};
    while (!todo.empty()) {
        GameObject* x = todo.back();
        todo.pop_back();
        x->destroyPending_ = true;
        for (auto& c : x->components_) scheduler_.DropOwner(c->GetHandle());
        for (auto* child : x->children_) todo.push_back(child);
    }
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    ENG_ASSERT(&object->GetScene() == this, "destroyed through another scene");
    MarkDestroyed(*object);
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) return Destroy(object);
    delayedDestroys_.push_back({Ref<GameObject>(object), time.time + delay});
}

void Scene::DestroyComponent(Component* component) {
    if (!component) return;
    scheduler_.DropOwner(component->GetHandle());
    componentDestroyQueue_.emplace_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    MarkDestroyed(*object);
    RemoveTrees({object});
}

void Scene::FlushDestroyed() {
    while (!componentDestroyQueue_.empty()) {
        auto queue = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : queue)
            if (auto* c = r.Get()) RemoveComponentNow(*c);
    }
    // OnDestroy may destroy more; loop until nothing is queued.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<GameObject*> roots;
        for (auto& r : queue)
            if (auto* o = r.Get()) roots.push_back(o);
        RemoveTrees(roots);
    }
}

void Scene::RemoveTrees(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> order;
    for (auto* root : roots) {
        // Depth first, as the hierarchy runs; an object met twice (a root under another) once.
        std::vector<GameObject*> todo{root};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            if (o->doomed_) continue;
            o->doomed_ = true;
            order.push_back(o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) todo.push_back(*it);
        }
    }
    if (order.empty()) return;
    // Everything is still in place while OnDestroy runs.
    for (auto* o : order)
        for (auto& c : o->components_)
            if (c->awoken_) c->OnDestroy();
    // Each list that loses objects is swept once (many siblings may go in one frame).
    std::vector<GameObject*> parents;
    bool fromTop = false;
    for (auto* o : order) {
        if (o->parent_ && o->parent_->doomed_) continue;
        if (!o->parent_) fromTop = true;
        else parents.push_back(o->parent_);
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    const auto doomed = [](const GameObject* x) { return x->doomed_; };
    for (GameObject* p : parents) {
        p->children_.erase(std::remove_if(p->children_.begin(), p->children_.end(), doomed), p->children_.end());
        p->childOrderStale_ = true;
    }
    if (fromTop) {
        roots_.erase(std::remove_if(roots_.begin(), roots_.end(), doomed), roots_.end());
        rootOrderStale_ = true;
    }
    for (auto* o : order) FreeObject(*o);
    // Freed slots are compacted once they are many, keeping creation order.
    if (objects_.size() > 64 && liveObjects_ < objects_.size() / 2) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    }
}

void Scene::FreeObject(GameObject& o) {
    for (auto& c : o.components_) RemoveFromIndex(*c);
    if (!o.components_.empty()) ++componentsFreed_;
    ENG_ASSERT(o.slot_ < objects_.size() && objects_[o.slot_].get() == &o, "object list out of step");
    --liveObjects_;
    objects_[o.slot_].reset();
}

// ---- Index by class ----------------------------------------------------------------------------

size_t NextComponentQueryId() {
    static size_t next = 0;
    return next++;
}

void Scene::AddToIndex(Component& c) {
    auto& slot = buckets_[std::type_index(typeid(c))];
    if (!slot) {
        slot = std::make_unique<TypeBucket>();
        bucketList_.push_back(slot.get());
    }
    TypeBucket* b = slot.get();
    c.bucket_ = b;
    c.classPhases_ = &b->phases;
    c.bucketAt_ = b->members.size();
    b->members.push_back(&c);
    // Answer the class queries this bucket could not answer while it was empty (or new).
    if (b->isA.size() < queries_.size()) b->isA.resize(queries_.size(), -1);
    for (size_t q = 0; q < queries_.size(); ++q) {
        if (b->isA[q] != -1 || !queries_[q].test) continue;
        b->isA[q] = queries_[q].test(&c) ? 1 : 0;
        if (b->isA[q] == 1) queries_[q].matches.push_back(b);
    }
}

void Scene::RemoveFromIndex(Component& c) {
    auto* b = static_cast<TypeBucket*>(c.bucket_);
    if (!b) return;
    // The last member takes its place: a class of thousands (customers, notes) loses one at no
    // cost, and the answers do not depend on the order within the list.
    ENG_ASSERT(c.bucketAt_ < b->members.size() && b->members[c.bucketAt_] == &c, "class index out of step");
    Component* last = b->members.back();
    b->members[c.bucketAt_] = last;
    last->bucketAt_ = c.bucketAt_;
    b->members.pop_back();
    c.bucket_ = nullptr;
    c.classPhases_ = nullptr;
}

const std::vector<Scene::TypeBucket*>& Scene::Matches(const ComponentQuery& cq) const {
    const size_t query = cq.id;
    const auto test = cq.test;
    if (queries_.size() <= query) queries_.resize(query + 1);
    ClassQuery& q = queries_[query];
    if (!q.test) {
        q.test = test;
        for (TypeBucket* b : bucketList_) {
            if (b->isA.size() <= query) b->isA.resize(query + 1, -1);
            if (b->members.empty()) continue;  // answered when it gains a member
            b->isA[query] = test(b->members.front()) ? 1 : 0;
            if (b->isA[query] == 1) q.matches.push_back(b);
        }
    }
    return q.matches;
}

bool Scene::ComesBefore(const GameObject& a, const GameObject& b) const {
    if (&a == &b) return false;
    // Chains from the top level down; the first level where they part decides.
    const GameObject* ca[64];
    const GameObject* cb[64];
    std::vector<const GameObject*> la, lb;
    size_t na = 0, nb = 0;
    for (const GameObject* p = &a; p; p = p->parent_) {
        if (na < 64) ca[na] = p;
        else la.push_back(p);
        ++na;
    }
    for (const GameObject* p = &b; p; p = p->parent_) {
        if (nb < 64) cb[nb] = p;
        else lb.push_back(p);
        ++nb;
    }
    auto at = [](const GameObject* const* fast, const std::vector<const GameObject*>& slow, size_t n, size_t depth) {
        size_t i = n - 1 - depth;  // index from the object upward
        return i < 64 ? fast[i] : slow[i - 64];
    };
    for (size_t d = 0;; ++d) {
        if (d == na) return true;   // a is an ancestor of b
        if (d == nb) return false;  // b is an ancestor of a
        const GameObject* x = at(ca, la, na, d);
        const GameObject* y = at(cb, lb, nb, d);
        if (x == y) continue;
        RenumberSiblings(x->parent_);
        return x->siblingAt_ < y->siblingAt_;
    }
}

bool Scene::ComesBefore(const Component& a, const Component& b) const {
    const GameObject& oa = a.gameObject();
    const GameObject& ob = b.gameObject();
    if (&oa != &ob) return ComesBefore(oa, ob);
    for (auto& c : oa.components_) {
        if (c.get() == &a) return &a != &b;
        if (c.get() == &b) return false;
    }
    return false;
}

bool Scene::CollectUnder(const GameObject& root, const ComponentQuery& query, bool includeInactive, bool firstOnly,
                         std::vector<Component*>& out) const {
    // Past this many of the class in the whole scene a walk of the subtree may cost less.
    constexpr size_t kIndexedLimit = 256;
    const auto& matches = Matches(query);
    size_t total = 0;
    for (const TypeBucket* b : matches) total += b->members.size();
    if (total > kIndexedLimit) return false;
    if (!includeInactive && !root.activeInHierarchy_) return true;
    const size_t base = out.size();
    const Component* best = nullptr;
    for (const TypeBucket* b : matches)
        for (Component* c : b->members) {
            const GameObject& o = c->gameObject();
            if (!includeInactive && !o.activeInHierarchy_) continue;
            bool below = false;
            for (const GameObject* p = &o; p && !below; p = p->parent_) below = p == &root;
            if (!below) continue;
            if (!firstOnly) out.push_back(c);
            else if (!best || ComesBefore(*c, *best)) best = c;
        }
    if (firstOnly) {
        if (best) out.push_back(const_cast<Component*>(best));
        return true;
    }
    // A strict order: a plain sort gives what a stable one would, without its buffer.
    if (out.size() - base > 1)
        std::sort(out.begin() + static_cast<long>(base), out.end(),
                  [this](const Component* a, const Component* b) { return ComesBefore(*a, *b); });
    return true;
}

// ---- Look-ups by walking -----------------------------------------------------------------------

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    ForEachUntil([&](GameObject& o) {
        visit(o);
        return false;
    });
}

bool Scene::ForEachUntil(const std::function<bool(GameObject&)>& visit) const {
    // Depth first without recursion: a file may nest deeper than the stack allows.
    std::vector<GameObject*> todo(roots_.rbegin(), roots_.rend());
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (visit(*o)) return true;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) todo.push_back(*it);
    }
    return false;
}

GameObject* Scene::FindBySceneId(const std::string& id) const {
    GameObject* found = nullptr;
    ForEachUntil([&](GameObject& o) {
        if (o.sceneId == id) {
            found = &o;
            return true;
        }
        return false;
    });
    return found;
}

GameObject* Scene::FindByPath(const std::string& path) const {
    GameObject* found = nullptr;
    ForEachUntil([&](GameObject& o) {
        if (o.Path() == path) {
            found = &o;
            return true;
        }
        return false;
    });
    return found;
}

// ---- The frame ---------------------------------------------------------------------------------

void Scene::RunPhase(PhaseIndex phase) {
    static constexpr void (Component::*kCalls[kPhaseCount])() = {&Component::FixedUpdate, &Component::Update,
                                                                 &Component::LateUpdate};
    static constexpr uint8_t kBits[kPhaseCount] = {Component::kFixedPhase, Component::kUpdatePhase,
                                                   Component::kLatePhase};
    auto& list = phases_[phase];
    auto& arrivals = arrivals_[phase];
    const auto call = kCalls[phase];
    const uint8_t bit = kBits[phase];
    if (!arrivals.empty()) {
        // Newcomers have the highest creation numbers: ordering them by ExecutionOrder alone
        // and merging keeps the list sorted by (order, creation).
        // The merge reads every entry: first drop those already freed (a newcomer added and
        // freed in one frame, or an old entry freed since the last pass).
        const auto gone = [bit](const Entry& e) {
            return HandleTable::Resolve(e.handle) != e.component || !e.component->MayOverride(bit);
        };
        list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
        arrivals.erase(std::remove_if(arrivals.begin(), arrivals.end(), gone), arrivals.end());
        size_t mid = list.size();
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Entry& a, const Entry& b) { return a.component->order_ < b.component->order_; });
        list.insert(list.end(), arrivals.begin(), arrivals.end());
        arrivals.clear();
        std::inplace_merge(list.begin(), list.begin() + static_cast<long>(mid), list.end(),
                           [](const Entry& a, const Entry& b) {
                               return a.component->order_ != b.component->order_
                                          ? a.component->order_ < b.component->order_
                                          : a.component->sequence_ < b.component->sequence_;
                           });
    }
    // No snapshot: components added during the pass wait in `arrivals`, and one freed during it
    // is told by its handle. The list itself does not change until the pass is over. While no
    // component was freed since the list was last swept, every entry is live and no handle
    // needs looking up (most frames free nothing).
    const uint64_t clean = sweptAt_[phase];
    bool stale = false;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry e = list[i];
        if (componentsFreed_ != clean && HandleTable::Resolve(e.handle) != e.component) {
            stale = true;
            continue;
        }
        Component* c = e.component;
        if (!c->MayOverride(bit)) {
            stale = true;
            continue;
        }
        if (!c->started_ || !c->IsActiveAndEnabled()) continue;
        (c->*call)();
        // Read through the handle again when anything was freed: the call may have freed it.
        if (componentsFreed_ != clean && HandleTable::Resolve(e.handle) != e.component) {
            stale = true;
            continue;
        }
        if (!c->MayOverride(bit)) stale = true;
    }
    ENG_ASSERT(list.size() == count, "a phase list changed during its own pass");
    if (componentsFreed_ != clean) stale = true;
    sweptAt_[phase] = componentsFreed_;  // the sweep below leaves only live entries
    if (stale)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [bit](const Entry& e) {
                                      return HandleTable::Resolve(e.handle) != e.component ||
                                             !e.component->MayOverride(bit);
                                  }),
                   list.end());
}

void Scene::RunStarts() {
    // In rounds: a Start that creates components has them started in the next round, so nothing
    // made during set-up meets a contact or a call before its own Start. Components awoken but
    // not active and enabled wait, and are looked at again each time.
    for (;;) {
        if (startQueue_.empty()) {
            bool any = false;
            for (auto& r : startWaiting_)
                if (Component* c = r.Get(); c && !c->started_ && c->IsActiveAndEnabled()) any = true;
            if (!any) return;
        }
        startRound_.clear();
        for (auto* from : {&startWaiting_, &startQueue_}) {
            for (auto& r : *from)
                if (Component* c = r.Get(); c && !c->started_) startRound_.push_back(r);
            from->clear();
        }
        std::sort(startRound_.begin(), startRound_.end(), [](const Ref<Component>& x, const Ref<Component>& y) {
            const Component* a = x.Get();
            const Component* b = y.Get();
            return a->order_ != b->order_ ? a->order_ < b->order_ : a->sequence_ < b->sequence_;
        });
        // By index: a Start may start nothing here, but its creations append to startQueue_.
        for (size_t i = 0; i < startRound_.size(); ++i) {
            Component* c = startRound_[i].Get();
            // An earlier Start may have hidden, disabled or destroyed it.
            if (!c || c->started_) continue;
            if (!c->IsActiveAndEnabled()) {
                startWaiting_.push_back(startRound_[i]);
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        if (startQueue_.empty()) return;
    }
}

void Scene::RunRoutines() {
    // Routines started during this pass (appended) resume from the next frame.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine& r = routines_[i];
        if (!r.step || r.startedFrame >= time.frameCount) continue;
        Component* c = r.owner.Get();
        if (!c || c->gameObject().IsBeingDestroyed() || !c->gameObject().ActiveInHierarchy()) {
            r.step = nullptr;
            continue;
        }
        // Moved out for the call: a step may start routines, which may move the vector.
        auto step = std::move(r.step);
        bool more = step();
        if (more) routines_[i].step = std::move(step);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.step; }),
                    routines_.end());
}

void Scene::StepStage(FrameStage stage, float dt) {
    auto& systems = stages_[static_cast<size_t>(stage)];
    // By index: a system's step may create another system (of a later stage).
    for (size_t i = 0; i < systems.size(); ++i) {
        if (stage == FrameStage::Physics) systems[i]->FixedStep(dt);
        else systems[i]->LateStep(dt);
    }
}

void Scene::StepLogic(float dt) {
    // A component stepping its own scene would run phases inside a pass over them.
    ENG_ASSERT(!inFrame_, "a frame stepped from inside a frame");
    if (inFrame_) return;
    inFrame_ = true;
    StepFrameStages(dt);
    inFrame_ = false;
}

void Scene::StepFrameStages(float dt) {
    time.time += dt;
    ++time.frameCount;

    // The frame, in order (input was read before this call, rendering comes after it):
    //  1. Start of every component awoken since the last frame, before anything can reach it.
    {
        StageTimer timer(stageTimes_, TimedStage::Update);
        RunStarts();
    }
    //  2. Fixed steps, as many as the accumulated time holds (none, one or several a frame).
    fixedAccumulator_ += dt;
    const double fixed = time.fixedDeltaTime;
    while (fixed > 0 && fixedAccumulator_ + kTimeEpsilon >= fixed) {
        fixedAccumulator_ -= fixed;
        time.deltaTime = time.fixedDeltaTime;
        {
            StageTimer timer(stageTimes_, TimedStage::FixedSteps);
            //  2a. Start of what the previous fixed step created (a contact handler's new dish), so
            //      it is set up before this step can touch it.
            RunStarts();
            //  2b. FixedUpdate.
            RunPhase(kFixed);
            //  2c. Start of what FixedUpdate created: it takes part in this physics step.
            RunStarts();
        }
        //  2d. Physics: colliders placed, contacts found, then delivered (exits, enters, stays).
        StageTimer timer(stageTimes_, TimedStage::Physics);
        StepStage(FrameStage::Physics, time.fixedDeltaTime);
    }
    time.deltaTime = dt;

    {
        StageTimer timer(stageTimes_, TimedStage::Update);
        //  3. Start of what the last fixed step created.
        RunStarts();
        //  4. Update.
        RunPhase(kUpdate);
    }
    {
        StageTimer timer(stageTimes_, TimedStage::Scheduled);
        //  5. Scheduled calls that are due, earliest first; calls of a component not yet started
        //     (created during Update) wait for its Start.
        scheduler_.RunDue(time.time + kTimeEpsilon, [](Handle h) {
            auto* c = static_cast<Component*>(HandleTable::Resolve(h));
            if (!c || c->gameObject().IsBeingDestroyed()) return Scheduler::OwnerState::Gone;
            return c->HasStarted() ? Scheduler::OwnerState::Ready : Scheduler::OwnerState::NotStarted;
        });
        //  6. Routines resumed (those started this frame wait for the next).
        RunRoutines();
    }
    //  7. HUD: this frame's pointer events press and click buttons, so a click's effects show
    //     in this frame's navigation and tweens.
    {
        StageTimer timer(stageTimes_, TimedStage::Hud);
        StepStage(FrameStage::Hud, dt);
    }
    //  8. Navigation: agents step and move their objects.
    {
        StageTimer timer(stageTimes_, TimedStage::Navigation);
        StepStage(FrameStage::Navigation, dt);
    }
    //  9. Tweens advance; the one started last on an object is applied last and decides.
    {
        StageTimer timer(stageTimes_, TimedStage::Tweens);
        StepStage(FrameStage::Tweens, dt);
    }
    // 10. LateUpdate (cameras follow what moved).
    StageTimer timer(stageTimes_, TimedStage::LateUpdate);
    RunPhase(kLate);
}

void Scene::Step(float dt) {
    StepLogic(dt);
    EndFrame();
}

void Scene::EndFrame() {
    ENG_ASSERT(!inFrame_, "a frame ended from inside a frame");
    if (inFrame_) return;
    inFrame_ = true;
    {
        StageTimer timer(stageTimes_, TimedStage::EndOfFrame);
        FlushEndOfFrame();
    }
    inFrame_ = false;
    if (validateEvery_ > 0 && time.frameCount % validateEvery_ == 0)
        if (std::string problem = Validate(); !problem.empty()) AssertFailed("Validate()", problem.c_str(), __FILE__, __LINE__);
}

void Scene::FlushEndOfFrame() {
    // 11. Delayed destroys that fell due join the queue; then removed components and destroyed
    //     objects go (OnDestroy first, while everything is still in place). A reload asked for
    //     during the frame happens after this, in the runtime.
    for (auto& d : delayedDestroys_)
        if (d.at <= time.time + kTimeEpsilon)
            if (auto* o = d.object.Get()) Destroy(o);
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [&](auto& d) { return !d.object || d.at <= time.time + kTimeEpsilon; }),
                           delayedDestroys_.end());
    FlushDestroyed();
}

}  // namespace eng
