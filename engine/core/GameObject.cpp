/*
 * Carries out changes to an object's place in the scene tree. Activation, re-parenting and
 * component changes go through the scene, while the active flags of a subtree and the kept world
 * placement are worked out here.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name_) : name(std::move(name_)), scene_(scene) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) { scene_.SetActive(*this, active); }

bool GameObject::CollectIndexed(const ComponentQuery& query, bool includeInactive, bool firstOnly,
                                std::vector<Component*>& out) const {
    return scene_.CollectUnder(*this, query, includeInactive, firstOnly, out);
}

std::vector<Component*>& GameObject::IndexScratch() {
    // One list per thread, reused by each look-up, so its contents last only until the next one.
    static thread_local std::vector<Component*> scratch;
    return scratch;
}

void GameObject::RefreshActiveInHierarchy() {
    // Iterative: a file may nest objects deeper than the stack would allow recursion.
    std::vector<GameObject*> todo{this};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        // A parent is updated before its children are pushed, so the flag read here is already
        // current.
        bool now = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
        // The starting object is exempt: its children are tested even when its own flag comes out
        // unchanged.
        if (o != this && now == o->activeInHierarchy_) continue;  // its subtree is current
        o->activeInHierarchy_ = now;
        for (GameObject* c : o->children_) todo.push_back(c);
    }
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values are taken before the move, as they depend on the old parent.
    Vec3 pos = transform.Position();
    Quat rot = transform.Rotation();
    Vec3 scale = transform.LossyScale();
    const bool shown = scene_.Reparent(*this, parent);
    // Placement is restored before AwakeShown, so creation calls see the object where it belongs.
    if (keepWorld) {
        transform.SetPosition(pos);
        transform.SetRotation(rot);
        Vec3 ps = parent_ ? parent_->transform.LossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scaled 2 gives a local 3; a parent axis of 0 gives 0
        // instead of dividing by zero.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        transform.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    // Moved from under an inactive parent to an active one: its creation calls run now.
    if (shown) scene_.AwakeShown(*this);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const GameObject* p = parent_; p; p = p->parent_) path = p->name + "/" + path;
    return path;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    return scene_.AttachComponent(*this, std::move(component));
}

void GameObject::RemoveComponentNow(Component* component) {
    if (component) scene_.RemoveComponentNow(*component);
}

}  // namespace eng
