#pragma once
#include "engine/core/Math.h"
#include "engine/render/BoundingBox.h"

namespace eng {

class Camera;
class GameObject;

/// A rectangle on screen in pixels, origin at the bottom left like the pointer.
struct ScreenRect {
    Vec2 min{};
    Vec2 max{};

    bool Overlaps(const ScreenRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

/// The screen rectangle round a world box, from its eight corners; false when a corner lies
/// behind the camera.
bool ProjectBox(const Camera& camera, const BoundingBox& box, int screenW, int screenH, ScreenRect& out);

/// The world box round the meshes and sprites an object and its active descendants draw;
/// false when they draw nothing.
bool DrawnBounds(const GameObject& object, BoundingBox& out);

}  // namespace eng
