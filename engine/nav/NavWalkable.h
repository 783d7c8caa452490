#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Marks walkable ground: the upper face of a box of `size` centred on the object, scaled by its
/// lossy scale and turned by its world rotation. Baked whether the object is active or not, so
/// rooms shown later are already walkable. Read once, when the navigation mesh is baked.
class NavWalkable : public Component {
public:
    Vec3 size{1, 1, 1};  ///< box size in the object's local units, each >= 0

    static void Reflect(Reflector<NavWalkable>& r) { r.Field("size", &NavWalkable::size).Min(0).Unit("units"); }
};

}  // namespace eng
