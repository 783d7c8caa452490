#pragma once

namespace eng {

/// A per-scene engine service stepped by the frame loop (physics, navigation, tweens).
/// Created on first use through Scene::System<T>(), freed with the scene.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// Systems run in this order within a phase; lower first.
    virtual int Order() const { return 0; }
    /// After every component's FixedUpdate, once per fixed step.
    virtual void FixedStep(float /*dt*/) {}
    /// After scheduled calls and routines, once per frame.
    virtual void LateStep(float /*dt*/) {}
};

}  // namespace eng
