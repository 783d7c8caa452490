#pragma once
#include <cstddef>

namespace eng {

/// The stages at which per-scene systems step, in frame order. The whole frame, with the
/// component calls between these stages, is written out in Scene::StepLogic.
enum class FrameStage {
    Physics,     ///< each fixed step, after FixedUpdate: colliders move, contacts are delivered
    Hud,         ///< once a frame, after routines: the pointer's work on HUD buttons
    Navigation,  ///< after Hud: agents step and move their objects
    Tweens,      ///< after Navigation: tweens advance, the latest on an object applied last
};
inline constexpr size_t kFrameStageCount = 4;

}  // namespace eng
