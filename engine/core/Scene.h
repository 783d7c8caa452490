#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/StageTimes.h"
#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentQuery.h"
#include "engine/core/FrameStage.h"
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

/// Owns every scene object and runs one frame in the fixed order written out in StepLogic.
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
    /// run in hierarchy order for the objects created, shown or given components meanwhile
    /// (not the rest of the scene), where they are active in the hierarchy. Nestable.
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
    /// The first component of class T (or derived) on an object active in the hierarchy, in
    /// hierarchy order. Served from the scene's index of components by class: no scene walk.
    template <class T>
    T* FindFirst() const {
        const Component* best = nullptr;
        for (TypeBucket* b : Matches(QueryOf<T>()))
            for (Component* c : b->members)
                if (c->gameObject().ActiveInHierarchy() && (!best || ComesBefore(*c, *best))) best = c;
        return static_cast<T*>(const_cast<Component*>(best));
    }
    /// Every component of class T (or derived), in hierarchy order; from the same index.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        FindAll(out, includeInactive);
        return out;
    }
    /// FindAll into `out` (cleared first), for callers that keep one vector from frame to frame.
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (TypeBucket* b : Matches(QueryOf<T>()))
            for (Component* c : b->members)
                if (includeInactive || c->gameObject().ActiveInHierarchy()) out.push_back(static_cast<T*>(c));
        // A strict order: a plain sort gives what a stable one would, without its buffer.
        if (out.size() > 1)
            std::sort(out.begin(), out.end(), [this](const T* a, const T* b) {
                return ComesBefore(static_cast<const Component&>(*a), static_cast<const Component&>(*b));
            });
    }
    /// Components of the query's class on `root` and its descendants (active in the hierarchy
    /// unless includeInactive), in hierarchy order, appended to `out`; only the first of them
    /// when firstOnly. Served from the index when the scene holds few of that class (then true);
    /// false, with nothing done, when walking the subtree is likely cheaper.
    bool CollectUnder(const GameObject& root, const ComponentQuery& query, bool includeInactive, bool firstOnly,
                      std::vector<Component*>& out) const;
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
    /// The service of class T the owner provided; without one, a working stand-in kept by this
    /// scene (an in-memory store, a silent audio device, input with no events, haptics that
    /// drive nothing). Never null. A class with a static MakeFallback() makes its stand-in so.
    template <class T>
    T& Service() {
        if (T* provided = FindService<T>()) return *provided;
        size_t id = Services::TypeId<T>();
        if (fallbacks_.size() <= id) fallbacks_.resize(id + 1);
        if (!fallbacks_[id]) {
            if constexpr (requires { T::MakeFallback(); }) fallbacks_[id] = std::shared_ptr<T>(T::MakeFallback());
            else fallbacks_[id] = std::make_shared<T>();
        }
        return *static_cast<T*>(fallbacks_[id].get());
    }
    /// The provided service only, or nullptr (for engine parts that work differently without one).
    template <class T>
    T* FindService() const { return services_ ? services_->Get<T>() : nullptr; }

    /// The per-scene system of class S, created on first use; it steps at its Stage().
    template <class S>
    S& System() {
        size_t id = Services::TypeId<S>();
        if (systems_.size() <= id) systems_.resize(id + 1, nullptr);
        if (!systems_[id]) {
            auto made = std::make_unique<S>(*this);
            systems_[id] = made.get();
            stages_[static_cast<size_t>(made->Stage())].push_back(made.get());
            ownedSystems_.push_back(std::move(made));
        }
        return *static_cast<S*>(systems_[id]);
    }
    template <class S>
    S* FindSystem() const {
        size_t id = Services::TypeId<S>();
        return id < systems_.size() ? static_cast<S*>(systems_[id]) : nullptr;
    }

    /// Per-scene data of class D that never steps (the file's description, the materials),
    /// made from the scene on first use and freed with it.
    template <class D>
    D& Data() {
        size_t id = Services::TypeId<D>();
        if (data_.size() <= id) data_.resize(id + 1);
        if (!data_[id]) data_[id] = std::make_shared<D>(*this);
        return *static_cast<D*>(data_[id].get());
    }
    template <class D>
    D* FindData() const {
        size_t id = Services::TypeId<D>();
        return id < data_.size() ? static_cast<D*>(data_[id].get()) : nullptr;
    }

    /// Asks for the scene to be loaded afresh at the end of this frame (the runtime does it).
    void RequestReload() { reloadRequested_ = true; }
    bool ReloadRequested() const { return reloadRequested_; }
    void CancelReload() { reloadRequested_ = false; }

    Scheduler& scheduler() { return scheduler_; }
    /// Live objects (for tests and the state dump).
    size_t ObjectCount() const { return liveObjects_; }

    // The scene's own operations on its containers; GameObject and Component forward to them.

    /// Adds a component to `object` (Awake now unless batching or hidden).
    Component* AttachComponent(GameObject& object, std::unique_ptr<Component> component);
    /// Removes and frees a component at once (not while its object's list is being walked).
    void RemoveComponentNow(Component& component);
    /// Shows or hides an object; showing it the first time runs its creation calls now.
    void SetActive(GameObject& object, bool active);
    /// Moves `object` under `parent` (nullptr: top level), keeping local values. True when it
    /// became active in the hierarchy by the move (the caller then runs AwakeShown).
    bool Reparent(GameObject& object, GameObject* parent);
    /// Creation calls of an object just shown, and of its descendants.
    void AwakeShown(GameObject& object);
    /// Keeps a routine that has more steps; it resumes from the next frame on.
    void AddRoutine(Component& owner, std::function<bool()> step);

    /// Where the frame's stages add their times (--bench); null, the default, times nothing.
    void SetStageTimes(StageTimes* times) { stageTimes_ = times; }

    /// The first broken rule of the scene's containers and indexes (object list, hierarchy,
    /// components by class, phase lists, queues), then of each system's (physics contacts,
    /// crowd links); empty when everything holds. Reads only; costs a walk of the scene.
    std::string Validate() const;
    /// Checks Validate() at the end of every `frames`-th frame and stops the program with the
    /// broken rule; 0 never checks. Builds with engine asserts check every kValidateEvery
    /// frames unless told otherwise; the soak and the fuzzers ask for it in every build.
    void SetValidateEvery(uint32_t frames) { validateEvery_ = frames; }
    uint32_t ValidateEvery() const { return validateEvery_; }
#if defined(ENG_ASSERTS) && ENG_ASSERTS
    static constexpr uint32_t kValidateEvery = 30;
#else
    static constexpr uint32_t kValidateEvery = 0;
#endif

private:
    friend struct InvariantBreaker;  // tests break a rule on purpose to see Validate catch it
    struct TypeBucket {
        std::vector<Component*> members;  // no set order: every answer is put in hierarchy order
        std::vector<int8_t> isA;          // per class query: 1 yes, 0 no, -1 not known yet
        uint8_t phases = 0xff;            // phases the class may override (cleared when seen not to)
    };
    struct ClassQuery {
        bool (*test)(const Component*) = nullptr;
        std::vector<TypeBucket*> matches;
    };
    struct Entry {  // a component in a phase list
        Component* component;
        Handle handle;
    };
    struct Routine {
        Ref<Component> owner;
        std::function<bool()> step;
        uint64_t startedFrame;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };
    enum PhaseIndex { kFixed, kUpdate, kLate, kPhaseCount };

    const std::vector<TypeBucket*>& Matches(const ComponentQuery& query) const;
    /// Hierarchy order: depth first, children in order, components in their object's order.
    bool ComesBefore(const Component& a, const Component& b) const;
    bool ComesBefore(const GameObject& a, const GameObject& b) const;
    /// The list `object` is (or goes) in: its parent's children, or the top level.
    std::vector<GameObject*>& SiblingsOf(GameObject* parent) { return parent ? parent->children_ : roots_; }
    void AppendSibling(GameObject& object);
    /// Renumbers a sibling list whose places went stale (top level for nullptr).
    void RenumberSiblings(const GameObject* parent) const;
    void AddToIndex(Component& c);
    void RemoveFromIndex(Component& c);

    bool ForEachUntil(const std::function<bool(GameObject&)>& visit) const;
    void RegisterComponent(Component& c);
    void AwakeTree(GameObject& root);
    void AwakeComponent(Component& c);
    void NoteBatched(GameObject& o);
    void RunPhase(PhaseIndex phase);
    void RunStarts();
    void RunRoutines();
    void StepStage(FrameStage stage, float dt);
    void StepFrameStages(float dt);
    void FlushEndOfFrame();
    void FlushDestroyed();
    void RemoveTrees(const std::vector<GameObject*>& roots);
    void MarkDestroyed(GameObject& o);
    void FreeObject(GameObject& o);

    Services* services_;
    std::unique_ptr<Random> ownRandom_;
    Random* random_;
    std::vector<std::shared_ptr<void>> fallbacks_;  // by service type id
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null where freed
    size_t liveObjects_ = 0;
    std::vector<GameObject*> roots_;
    mutable bool rootOrderStale_ = false;

    // Phase lists, each sorted by (ExecutionOrder, creation). Components added meanwhile wait
    // in `arrivals_` and join at the start of the next pass of that phase; entries whose
    // component is gone (or does not override the phase) are dropped after a pass.
    std::vector<Entry> phases_[kPhaseCount];
    std::vector<Entry> arrivals_[kPhaseCount];
    // Components freed so far, and that count when each phase list last held only live entries.
    uint64_t componentsFreed_ = 0;
    uint64_t sweptAt_[kPhaseCount] = {};
    // Awoken, not yet started: new ones, and ones waiting to be active and enabled.
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> startWaiting_;
    std::vector<Ref<Component>> startRound_;

    // Components by exact class, and the class queries of FindFirst / FindAll.
    std::unordered_map<std::type_index, std::unique_ptr<TypeBucket>> buckets_;
    std::vector<TypeBucket*> bucketList_;
    mutable std::vector<ClassQuery> queries_;

    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Routine> routines_;

    std::vector<SceneSystem*> systems_;  // by system type id
    std::vector<std::unique_ptr<SceneSystem>> ownedSystems_;  // creation order
    std::vector<SceneSystem*> stages_[kFrameStageCount];
    std::vector<std::shared_ptr<void>> data_;  // by data type id

    Scheduler scheduler_;
    uint64_t nextSequence_ = 1;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> batched_;  // created, shown or given components while batching
    double fixedAccumulator_ = 0;
    StageTimes* stageTimes_ = nullptr;
    bool reloadRequested_ = false;
    uint32_t validateEvery_ = kValidateEvery;
    // Re-entry guards: a frame running (a component must not step or clear its own scene), and
    // the scene's objects being walked by Clear (nothing may be created or attached meanwhile).
    bool inFrame_ = false;
    bool clearing_ = false;
};

}  // namespace eng
