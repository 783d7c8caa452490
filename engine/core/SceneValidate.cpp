// Scene::Validate: the rules the scene's containers keep between frames, checked by a walk
// that reads only. Each rule is one the frame's code relies on without looking.
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

namespace {

std::string Named(const GameObject& o) {
    std::string out(1, '"');  // appended: g++ 12 at -O3 warns wrongly on "literal" + string
    out += o.Path();
    out += '"';
    return out;
}

}  // namespace

std::string Scene::Validate() const {
    // The object list: every live object at the slot it names, the count kept in step.
    size_t live = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        const GameObject* o = objects_[i].get();
        if (!o) continue;
        ++live;
        if (o->slot_ != i) return "object " + Named(*o) + " names slot " + std::to_string(o->slot_) + " but sits at " + std::to_string(i);
        if (&o->scene_ != this) return "object " + Named(*o) + " belongs to another scene";
    }
    if (live != liveObjects_)
        return "the scene counts " + std::to_string(liveObjects_) + " live objects but holds " + std::to_string(live);

    // The hierarchy: every live object reached once from the top level, each child naming its
    // parent, places and the active flag current, nothing left marked by a batch or a removal.
    std::vector<bool> seen(objects_.size(), false);
    size_t reached = 0, components = 0;
    struct Visit {
        const GameObject* object;
        const GameObject* parent;
        size_t at;
    };
    std::vector<Visit> todo;
    for (size_t i = roots_.size(); i-- > 0;) todo.push_back({roots_[i], nullptr, i});
    while (!todo.empty()) {
        const Visit v = todo.back();
        todo.pop_back();
        const GameObject* o = v.object;
        if (!o) return "a null object in the children of " + (v.parent ? Named(*v.parent) : std::string("the top level"));
        if (o->slot_ >= objects_.size() || objects_[o->slot_].get() != o)
            return "object \"" + o->name + "\" is in the hierarchy but not in the object list";
        if (seen[o->slot_]) return "object " + Named(*o) + " is reached twice in the hierarchy";
        seen[o->slot_] = true;
        ++reached;
        if (o->parent_ != v.parent)
            return "object " + Named(*o) + " is listed under " + (v.parent ? Named(*v.parent) : std::string("the top level")) +
                   " but names another parent";
        const bool stale = v.parent ? v.parent->childOrderStale_ : rootOrderStale_;
        if (!stale && o->siblingAt_ != v.at)
            return "object " + Named(*o) + " keeps place " + std::to_string(o->siblingAt_) + " among its siblings but is at " +
                   std::to_string(v.at);
        const bool active = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
        if (o->activeInHierarchy_ != active) return "object " + Named(*o) + " has a stale active-in-hierarchy flag";
        if (o->doomed_) return "object " + Named(*o) + " is marked as being freed between frames";
        if (batchDepth_ == 0 && o->batchMark_) return "object " + Named(*o) + " is marked by a batch that has ended";
        for (const auto& up : o->components_) {
            const Component* c = up.get();
            ++components;
            if (!c) return "object " + Named(*o) + " holds a null component";
            // Named only when a rule broke: a check runs over every component.
            const auto which = [&] { return "component " + std::string(typeid(*c).name()) + " on " + Named(*o); };
            if (c->owner_ != o) return which() + " names another object as its owner";
            if (HandleTable::Resolve(c->GetHandle()) != c) return which() + " is not what its handle resolves to";
            const auto* b = static_cast<const TypeBucket*>(c->bucket_);
            if (!b || c->bucketAt_ >= b->members.size() || b->members[c->bucketAt_] != c)
                return which() + " is out of step with the index by class";
            if (c->started_ && !c->awoken_) return which() + " started without having awoken";
        }
        for (size_t i = o->children_.size(); i-- > 0;) todo.push_back({o->children_[i], o, i});
    }
    if (reached != live) return std::to_string(live - reached) + " live objects are not reached from the top level";

    // The index by class: each list holds components of exactly its class, and nothing else.
    size_t indexed = 0;
    for (const auto& [type, bucket] : buckets_) {
        indexed += bucket->members.size();
        for (const Component* c : bucket->members)
            if (std::type_index(typeid(*c)) != type)
                return std::string("the index by class files a ") + typeid(*c).name() + " under " + type.name();
    }
    if (indexed != components)
        return "the index by class holds " + std::to_string(indexed) + " components but the objects hold " +
               std::to_string(components);

    // Phase lists: the live entries in (execution order, creation) order, as the pass runs them.
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const Component* last = nullptr;
        for (const Entry& e : phases_[phase]) {
            if (HandleTable::Resolve(e.handle) != e.component) continue;  // freed: swept after a pass
            const Component* c = e.component;
            if (last && (last->order_ > c->order_ || (last->order_ == c->order_ && last->sequence_ >= c->sequence_)))
                return "phase list " + std::to_string(phase) + " is out of order at " + Named(c->gameObject());
            last = c;
        }
    }

    if (batchDepth_ < 0) return "the batch depth is negative";
    if (batchDepth_ == 0 && !batched_.empty()) return "objects wait for a batch that has ended";
    for (const auto& r : destroyQueue_)
        if (const GameObject* o = r.Get(); o && !o->destroyPending_)
            return "object " + Named(*o) + " is queued for destruction without being marked";

    for (const auto& s : ownedSystems_)
        if (std::string problem = s->Validate(); !problem.empty()) return problem;
    return {};
}

}  // namespace eng
