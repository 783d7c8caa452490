#pragma once
#include <string>

#include "engine/core/FrameStage.h"

namespace eng {

/// A per-scene engine service stepped by the frame loop (physics, HUD, navigation, tweens).
/// Created on first use through Scene::System<T>(), freed with the scene. Where it steps is
/// its stage; systems of one stage step in the order they were created.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual FrameStage Stage() const = 0;
    /// Once per fixed step, for a system of the Physics stage.
    virtual void FixedStep(float /*dt*/) {}
    /// Once per frame, for a system of a frame stage (Hud, Navigation, Tweens).
    virtual void LateStep(float /*dt*/) {}
    /// The first broken rule of what the system keeps (see Scene::Validate); empty when sound.
    virtual std::string Validate() const { return {}; }
};

}  // namespace eng
