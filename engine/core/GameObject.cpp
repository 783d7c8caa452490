#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name_) : name(std::move(name_)), scene_(scene) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (active && ActiveInHierarchy()) scene_.AwakeTree(*this);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 pos = transform.Position();
    Quat rot = transform.Rotation();
    Vec3 scale = transform.LossyScale();
    bool wasActive = ActiveInHierarchy();
    auto& from = parent_ ? parent_->children_ : scene_.roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = parent;
    (parent_ ? parent_->children_ : scene_.roots_).push_back(this);
    if (keepWorld) {
        transform.SetPosition(pos);
        transform.SetRotation(rot);
        Vec3 ps = parent_ ? parent_->transform.LossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        transform.localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    if (!wasActive && ActiveInHierarchy()) scene_.AwakeTree(*this);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const GameObject* p = parent_; p; p = p->parent_) path = p->name + "/" + path;
    return path;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    scene_.RegisterComponent(*c);
    if (scene_.batchDepth_ == 0 && ActiveInHierarchy()) scene_.AwakeComponent(*c);
    return c;
}

void GameObject::RemoveComponentNow(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](auto& c) { return c.get() == component; });
    if (it == components_.end()) return;
    if (component->awoken_) component->OnDestroy();
    scene_.scheduler_.DropOwner(component->GetHandle());
    auto& ord = scene_.ordered_;
    ord.erase(std::remove(ord.begin(), ord.end(), component), ord.end());
    // Find again: OnDestroy may have changed the list.
    it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == component; });
    if (it != components_.end()) components_.erase(it);
}

}  // namespace eng
