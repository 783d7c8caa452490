#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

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
    // Components may reach systems from OnDestroy, so objects go before systems.
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (c->awoken_) c->OnDestroy();
    batchDepth_ = 0;
    ordered_.clear();
    roots_.clear();
    objects_.clear();
    routines_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    delayedDestroys_.clear();
    systemOrder_.clear();
    systems_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    raw->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(raw);
    return raw;
}

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::EndBatch() {
    if (--batchDepth_ > 0) return;
    batchDepth_ = 0;
    // Snapshot: Awake may create or re-parent objects.
    std::vector<Ref<GameObject>> roots(roots_.begin(), roots_.end());
    for (auto& r : roots)
        if (auto* o = r.Get()) AwakeTree(*o);
}

void Scene::RegisterComponent(Component& c) {
    c.sequence_ = nextSequence_++;
    int order = c.ExecutionOrder();
    // Keep ordered_ sorted by (order, sequence); the new one has the highest sequence.
    auto it = std::upper_bound(ordered_.begin(), ordered_.end(), order,
                               [](int o, const Component* x) { return o < x->ExecutionOrder(); });
    ordered_.insert(it, &c);
}

void Scene::AwakeComponent(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    c.Awake();
}

void Scene::AwakeTree(GameObject& root) {
    if (batchDepth_ > 0) return;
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

void Scene::MarkDestroyed(GameObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) scheduler_.DropOwner(c->GetHandle());
    for (auto* child : o.children_) MarkDestroyed(*child);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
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

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    ForEachUntil([&](GameObject& o) {
        visit(o);
        return false;
    });
}

bool Scene::ForEachUntil(const std::function<bool(GameObject&)>& visit) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (visit(o)) return true;
        for (auto* c : o.children_)
            if (walk(*c)) return true;
        return false;
    };
    for (auto* r : roots_)
        if (walk(*r)) return true;
    return false;
}

GameObject* Scene::FindBySceneId(const std::string& id) const {
    GameObject* found = nullptr;
    ForEachUntil([&](GameObject& o) {
        if (o.sceneId == id) { found = &o; return true; }
        return false;
    });
    return found;
}

GameObject* Scene::FindByPath(const std::string& path) const {
    GameObject* found = nullptr;
    ForEachUntil([&](GameObject& o) {
        if (o.Path() == path) { found = &o; return true; }
        return false;
    });
    return found;
}

void Scene::SortSystems() {
    systemOrder_.clear();
    for (auto& [k, s] : systems_) systemOrder_.push_back(s.get());
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->Order() < b->Order(); });
}

void Scene::RunPhase(void (Component::*phase)()) {
    std::vector<Ref<Component>> snapshot(ordered_.begin(), ordered_.end());
    for (auto& r : snapshot) {
        Component* c = r.Get();
        if (!c || !c->started_ || !c->IsActiveAndEnabled()) continue;
        (c->*phase)();
    }
}

void Scene::RunStarts() {
    std::vector<Ref<Component>> snapshot;
    for (auto* c : ordered_)
        if (c->awoken_ && !c->started_) snapshot.emplace_back(c);
    for (auto& r : snapshot) {
        Component* c = r.Get();
        if (!c || c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

void Scene::RunRoutines() {
    // Routines started during this frame resume from the next one.
    std::vector<size_t> due;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].startedFrame < time.frameCount) due.push_back(i);
    std::vector<std::pair<Ref<Component>, std::function<bool()>*>> work;
    std::vector<bool> finished(routines_.size(), false);
    for (size_t i : due) {
        Routine& r = routines_[i];
        Component* c = r.owner.Get();
        if (!c || c->gameObject().IsBeingDestroyed() || !c->gameObject().ActiveInHierarchy()) {
            finished[i] = true;
            continue;
        }
        // Copy the step: a step may start routines, which grows the vector.
        auto step = r.step;
        bool more = step();
        routines_[i].step = std::move(step);
        if (!more) finished[i] = true;
    }
    size_t n = finished.size();
    std::vector<Routine> kept;
    kept.reserve(routines_.size());
    for (size_t i = 0; i < routines_.size(); ++i)
        if (i >= n || !finished[i]) kept.push_back(std::move(routines_[i]));
    routines_ = std::move(kept);
}

void Scene::StepLogic(float dt) {
    time.time += dt;
    ++time.frameCount;

    // Set-up runs before anything else can reach a new component: a contact of this frame's
    // physics step must find an object already set up (a dish created last frame under its
    // counter and touched now still knows its counter).
    RunStarts();
    fixedAccumulator_ += dt;
    const double fixed = time.fixedDeltaTime;
    while (fixed > 0 && fixedAccumulator_ + kTimeEpsilon >= fixed) {
        fixedAccumulator_ -= fixed;
        time.deltaTime = time.fixedDeltaTime;
        inFixed_ = true;
        RunPhase(&Component::FixedUpdate);
        for (auto* s : std::vector<SceneSystem*>(systemOrder_)) s->FixedStep(time.fixedDeltaTime);
        inFixed_ = false;
    }
    time.deltaTime = dt;

    RunStarts();
    RunPhase(&Component::Update);
    scheduler_.RunDue(time.time + kTimeEpsilon, [](Handle h) {
        auto* c = static_cast<Component*>(HandleTable::Resolve(h));
        return c && !c->gameObject().IsBeingDestroyed();
    });
    RunRoutines();
    for (auto* s : std::vector<SceneSystem*>(systemOrder_)) s->LateStep(dt);
    RunPhase(&Component::LateUpdate);
}

void Scene::Step(float dt) {
    StepLogic(dt);
    EndFrame();
}

void Scene::EndFrame() {
    for (auto& d : delayedDestroys_)
        if (d.at <= time.time + kTimeEpsilon)
            if (auto* o = d.object.Get()) Destroy(o);
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [&](auto& d) { return !d.object || d.at <= time.time + kTimeEpsilon; }),
                           delayedDestroys_.end());
    FlushDestroyed();
}

void Scene::FlushDestroyed() {
    while (!componentDestroyQueue_.empty()) {
        auto queue = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : queue)
            if (auto* c = r.Get()) c->gameObject().RemoveComponentNow(c);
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

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    MarkDestroyed(*object);
    RemoveTrees({object});
}

void Scene::RemoveTrees(const std::vector<GameObject*>& roots) {
    std::unordered_set<GameObject*> doomed;
    std::vector<GameObject*> order;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (!doomed.insert(&o).second) return;
        order.push_back(&o);
        for (auto* c : o.children_) collect(*c);
    };
    for (auto* o : roots) collect(*o);
    if (order.empty()) return;
    // Everything is still in place while OnDestroy runs.
    for (auto* o : order)
        for (auto& c : o->components_)
            if (c->awoken_) c->OnDestroy();
    for (auto* o : order) {
        if (doomed.count(o->parent_)) continue;
        auto& from = o->parent_ ? o->parent_->children_ : roots_;
        from.erase(std::remove(from.begin(), from.end(), o), from.end());
    }
    std::unordered_set<Component*> deadComps;
    for (auto* o : order)
        for (auto& c : o->components_) deadComps.insert(c.get());
    ordered_.erase(std::remove_if(ordered_.begin(), ordered_.end(),
                                  [&](Component* c) { return deadComps.count(c) > 0; }),
                   ordered_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](auto& o) { return doomed.count(o.get()) > 0; }),
                   objects_.end());
}

}  // namespace eng
