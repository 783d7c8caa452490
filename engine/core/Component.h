#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/MethodKey.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"

namespace eng {

class Collider;
class Scene;

/// Base of every behaviour attached to a scene object. Lifecycle calls are empty by default.
/// Order: Awake at creation (load, instantiation or first activation), Start once before the
/// first Update, then Update / FixedUpdate / LateUpdate each frame. Nothing reaches a component
/// before its Start: no phase call, no trigger contact, no scheduled call.
///
/// The base versions of Update, FixedUpdate, LateUpdate and the trigger calls tell the scene
/// that the class does not override them, so it stops making that call on this component; an
/// override must not call them.
class Component : public Object {
public:
    ~Component() override = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() { NotOverridden(kUpdatePhase); }
    virtual void FixedUpdate() { NotOverridden(kFixedPhase); }
    virtual void LateUpdate() { NotOverridden(kLatePhase); }
    virtual void OnTriggerEnter(Collider& /*other*/) { NotOverridden(kEnterCall); }
    virtual void OnTriggerStay(Collider& /*other*/) { NotOverridden(kStayCall); }
    virtual void OnTriggerExit(Collider& /*other*/) { NotOverridden(kExitCall); }
    /// Called when the component is freed with its object (end of frame) or removed.
    virtual void OnDestroy() {}
    /// Lower runs first in every phase; ties run in creation order.
    virtual int ExecutionOrder() const { return 0; }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform; }
    Scene& scene() const { return owner_->GetScene(); }
    bool enabled = true;
    bool IsActiveAndEnabled() const { return enabled && owner_->ActiveInHierarchy(); }
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }

    template <class T>
    T* GetComponent() const { return owner_->GetComponent<T>(); }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return owner_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

    /// Calls `method` on this component once, `delay` seconds of game time from now.
    template <class C>
    void Invoke(void (C::*method)(), float delay) {
        Schedule(MethodKey::Of(method), &CallMethod<C>, delay, -1.0f);
    }
    /// Calls `method` first after `first` seconds, then every `period` seconds. A period shorter
    /// than a frame fires as often as it fell due (catch-up).
    template <class C>
    void InvokeRepeating(void (C::*method)(), float first, float period) {
        Schedule(MethodKey::Of(method), &CallMethod<C>, first, period);
    }
    /// Drops every pending call of `method` on this component.
    template <class C>
    void CancelInvoke(void (C::*method)()) { Cancel(MethodKey::Of(method)); }
    template <class C>
    bool IsInvoking(void (C::*method)()) const { return Pending(MethodKey::Of(method)); }
    /// Runs `step` at once and again every frame (after Update) while it returns true.
    void StartRoutine(std::function<bool()> step);
    /// A routine whose whole work is `body`: it runs at once and nothing is left of it to
    /// resume on the next frame, so it is a plain call (and allocates nothing).
    template <class F>
    void StartOneFrameRoutine(F&& body) {
        std::forward<F>(body)();
    }

    /// Bits of the calls a component may override (see MayOverride).
    static constexpr uint8_t kUpdatePhase = 1, kFixedPhase = 2, kLatePhase = 4;
    static constexpr uint8_t kEnterCall = 8, kStayCall = 16, kExitCall = 32;
    /// False once a base version of that call ran on this component or one of its class: then
    /// the call does nothing and may be skipped.
    bool MayOverride(uint8_t call) const { return (phases_ & call) && (!classPhases_ || (*classPhases_ & call)); }

protected:
    /// No more calls of `phase` (kUpdatePhase, kFixedPhase or kLatePhase) on this component, for
    /// good: it leaves that phase's list, so a component that has finished its work costs
    /// nothing a frame. Others of its class are not affected.
    void StopPhase(uint8_t phase) { phases_ &= static_cast<uint8_t>(~phase); }

private:
    friend class GameObject;
    friend class Scene;
    friend struct InvariantBreaker;

    // What one call of a base phase shows holds for every component of the same class.
    void NotOverridden(uint8_t phase) {
        phases_ &= static_cast<uint8_t>(~phase);
        if (classPhases_) *classPhases_ &= static_cast<uint8_t>(~phase);
    }
    template <class C>
    static void CallMethod(Object& owner, const MethodKey& key) {
        (static_cast<C&>(static_cast<Component&>(owner)).*key.As<void (C::*)()>())();
    }
    void Schedule(const MethodKey& key, Scheduler::Thunk thunk, float delay, float period);
    void Cancel(const MethodKey& key);
    bool Pending(const MethodKey& key) const;

    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    uint8_t phases_ = 0xff;  // calls it may override
    int order_ = 0;                                             // ExecutionOrder(), kept at creation
    uint64_t sequence_ = 0;
    void* bucket_ = nullptr;           // the scene's list of components of this exact class
    size_t bucketAt_ = 0;              // this component's place in that list
    uint8_t* classPhases_ = nullptr;  // phases the class may override, kept with that list
};

}  // namespace eng
