#pragma once
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/MethodKey.h"
#include "engine/core/Ref.h"

namespace eng {

class Collider;
class Scene;

/// Base of every behaviour attached to a scene object. Lifecycle calls are empty by default.
/// Order: Awake at creation (load, instantiation or first activation), Start once before the
/// first Update, then Update / FixedUpdate / LateUpdate each frame.
class Component : public Object {
public:
    ~Component() override = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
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
        Schedule(MethodKey::Of(method), MakeCall(method), delay, -1.0f);
    }
    /// Calls `method` first after `first` seconds, then every `period` seconds. A period shorter
    /// than a frame fires as often as it fell due (catch-up).
    template <class C>
    void InvokeRepeating(void (C::*method)(), float first, float period) {
        Schedule(MethodKey::Of(method), MakeCall(method), first, period);
    }
    /// Drops every pending call of `method` on this component.
    template <class C>
    void CancelInvoke(void (C::*method)()) { Cancel(MethodKey::Of(method)); }
    template <class C>
    bool IsInvoking(void (C::*method)()) const { return Pending(MethodKey::Of(method)); }
    /// Runs `step` at once and again every frame (after Update) while it returns true.
    void StartRoutine(std::function<bool()> step);
    /// A routine whose whole work is `body`, run at once; it ends on the next frame.
    void StartOneFrameRoutine(std::function<void()> body);

private:
    friend class GameObject;
    friend class Scene;
    template <class C>
    std::function<void()> MakeCall(void (C::*method)()) {
        Ref<Component> self(this);
        return [self, method] {
            if (auto* c = self.Get()) (static_cast<C*>(c)->*method)();
        };
    }
    void Schedule(const MethodKey& key, std::function<void()> call, float delay, float period);
    void Cancel(const MethodKey& key);
    bool Pending(const MethodKey& key) const;

    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    uint64_t sequence_ = 0;
};

}  // namespace eng
