#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentQuery.h"
#include "engine/core/Handle.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace eng {

class Component;
class Scene;

/// A scene object: name, tag, layer, active flag, parent and ordered children, a transform and
/// its components. Owned by its Scene only; everything else holds a Ref<GameObject>.
class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{*this};
    /// Id from the scene file, empty for objects created at run time (kept for the state dump).
    std::string sceneId;

    Scene& GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor too (kept current on every activation and re-parenting).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Showing an object for the first time runs its (and its descendants') creation calls now.
    void SetActive(bool active);
    /// True from Destroy until the object is gone at the end of the frame.
    bool IsBeingDestroyed() const { return destroyPending_; }

    GameObject* Parent() const { return parent_; }
    const std::vector<GameObject*>& Children() const { return children_; }
    GameObject* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    /// Re-parents; with keepWorld the world placement stays as it was. nullptr moves to the top level.
    void SetParent(GameObject* parent, bool keepWorld = true);
    /// Names from the top-level object down, joined by '/'.
    std::string Path() const;

    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    /// Removes and frees a component at once (the caller must not be iterating this object's list).
    void RemoveComponentNow(Component* component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Grows each time a component is added or removed (for those that keep something derived
    /// from the list, such as which calls its components handle).
    uint32_t ComponentsVersion() const { return componentsVersion_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// This object or a descendant, depth first; inactive ones are skipped unless asked for.
    /// Served from the scene's index of components by class when the scene holds few of T,
    /// so a room's tables are found without walking everything in the room.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        std::vector<Component*>& found = IndexScratch();
        found.clear();
        if (CollectIndexed(QueryOf<T>(), includeInactive, true, found))
            return found.empty() ? nullptr : static_cast<T*>(found.front());
        return WalkForComponent<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        std::vector<Component*>& found = IndexScratch();
        found.clear();
        if (CollectIndexed(QueryOf<T>(), includeInactive, false, found)) {
            out.reserve(found.size());
            for (Component* c : found) out.push_back(static_cast<T*>(c));
            return out;
        }
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// This object or an ancestor; only active objects count.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (o->ActiveInHierarchy())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class Scene;
    friend struct InvariantBreaker;
    /// Sets activeInHierarchy_ of this object and its descendants from their own flags.
    void RefreshActiveInHierarchy();

    bool CollectIndexed(const ComponentQuery& query, bool includeInactive, bool firstOnly,
                        std::vector<Component*>& out) const;
    /// Kept between look-ups so they allocate nothing of their own (a look-up runs no game code).
    static std::vector<Component*>& IndexScratch();
    template <class T>
    T* WalkForComponent(bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->WalkForComponent<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* child : children_) child->CollectInChildren(out, includeInactive);
    }

    Scene& scene_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool batchMark_ = false;  // touched by the running creation batch
    bool doomed_ = false;     // being freed
    size_t slot_ = 0;         // index in the scene's object list
    // Place among its siblings, so ordering two of them costs no scan of the list. Renumbered
    // when the list it is in is marked stale (a sibling before it left).
    mutable size_t siblingAt_ = 0;
    mutable bool childOrderStale_ = false;  // of this object's children
    uint32_t componentsVersion_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
