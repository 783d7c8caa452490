#pragma once
#include "engine/core/Math.h"

namespace eng {
class Scene;
}

namespace game {

/// True when `point` stands on walkable ground of `scene`: over the upper face of a NavWalkable
/// or of a solid box collider, active or not (a room revealed by a restore is still hidden
/// before the first frame), and within a step of its height.
bool StandsOnFloor(const eng::Scene& scene, eng::Vec3 point);

/// What a scene loaded again in place keeps of the running one, before its first frame: the
/// player's place and facing where that is still on the floor (else the new scene's start), and
/// the camera's place and smoothing, so it goes on from where it was. Progress needs nothing
/// here: the store outlives the scene and the new one restores from it.
void CarryPlayOver(eng::Scene& running, eng::Scene& next);

}  // namespace game
