#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Services.h"

namespace eng {

/// Frame and fixed-step time as the components see it.
struct Time {
    double time = 0;               ///< game seconds since the scene started
    float deltaTime = 0;           ///< this frame's step; the fixed step inside FixedUpdate
    float fixedDeltaTime = 0.02f;  ///< physics step, seconds
    uint64_t frameCount = 0;
};

/// Owns every scene object and runs one frame in the fixed order:
/// Start of components created since the last frame, fixed steps (FixedUpdate, systems'
/// FixedStep), Start of any created by them, Update, scheduled calls and routines, systems'
/// LateStep, LateUpdate, then destroyed objects go.
class Scene {
public:
    explicit Scene(Services* services = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new object, active, at the top level or under `parent` (local placement zero).
    /// Its components' Awake runs when they are added, unless creation is being batched.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    /// While batching (loading a file, instantiating a template), Awake is held back and then
    /// run in hierarchy order for every object that is active in the hierarchy. Nestable.
    void BeginBatch();
    void EndBatch();

    /// Takes effect at the end of this frame; pending calls of its components drop at once.
    void Destroy(GameObject* object);
    /// Takes effect at the end of the frame in which `delay` seconds have passed.
    void Destroy(GameObject* object, float delay);
    /// Removes one component at the end of this frame; its pending calls drop at once.
    void DestroyComponent(Component* component);
    /// Frees an object and its descendants now, calling OnDestroy of components that had awoken.
    void DestroyImmediate(GameObject* object);
    /// Frees every object at once, without lifecycle calls (a discarded half-built scene).
    void Clear();

    const std::vector<GameObject*>& Roots() const { return roots_; }
    /// Every object in hierarchy order (depth first, children in order), active or not.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    template <class T>
    T* FindFirst() const {
        T* found = nullptr;
        ForEachUntil([&](GameObject& o) {
            if (!o.ActiveInHierarchy()) return false;
            for (auto& c : o.Components())
                if (auto* t = dynamic_cast<T*>(c.get())) { found = t; return true; }
            return false;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject([&](GameObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            for (auto& c : o.Components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        });
        return out;
    }
    GameObject* FindBySceneId(const std::string& id) const;
    /// Finds an object by its path ("Restaurant/Room1/Table1").
    GameObject* FindByPath(const std::string& path) const;

    /// Runs one frame of `dt` seconds: StepLogic then EndFrame.
    void Step(float dt);
    /// Everything of a frame up to and including LateUpdate (rendering comes after it).
    void StepLogic(float dt);
    /// End of frame: destroyed objects and components go.
    void EndFrame();

    Time time;
    Random& random() { return *random_; }
    Services* services() const { return services_; }
    template <class T>
    T* Service() const { return services_ ? services_->Get<T>() : nullptr; }

    /// The per-scene system of class S, created on first use.
    template <class S>
    S& System() {
        auto key = std::type_index(typeid(S));
        auto it = systems_.find(key);
        if (it != systems_.end()) return *static_cast<S*>(it->second.get());
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        systems_.emplace(key, std::move(made));
        SortSystems();
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    /// Asks for the scene to be loaded afresh at the end of this frame (the runtime does it).
    void RequestReload() { reloadRequested_ = true; }
    bool ReloadRequested() const { return reloadRequested_; }
    void CancelReload() { reloadRequested_ = false; }

    Scheduler& scheduler() { return scheduler_; }
    /// Live objects (for tests and the state dump).
    size_t ObjectCount() const { return objects_.size(); }

private:
    friend class GameObject;
    friend class Component;
    bool ForEachUntil(const std::function<bool(GameObject&)>& visit) const;
    void RegisterComponent(Component& c);
    void AwakeTree(GameObject& root);
    void AwakeComponent(Component& c);
    void RunPhase(void (Component::*phase)());
    void RunStarts();
    void RunRoutines();
    void FlushDestroyed();
    void RemoveTrees(const std::vector<GameObject*>& roots);
    void MarkDestroyed(GameObject& o);
    void SortSystems();

    struct Routine {
        Ref<Component> owner;
        std::function<bool()> step;
        uint64_t startedFrame;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };

    Services* services_;
    std::unique_ptr<Random> ownRandom_;
    Random* random_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> ordered_;  // by (ExecutionOrder, creation)
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Routine> routines_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    Scheduler scheduler_;
    uint64_t nextSequence_ = 1;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> batchRoots_;
    double fixedAccumulator_ = 0;
    bool reloadRequested_ = false;
    bool inFixed_ = false;
};

}  // namespace eng
