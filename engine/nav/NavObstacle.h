#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A box of `size` centred on the object (scaled and turned with it) that no agent walks
/// through: its footprint, widened by the bake's agent radius, is cut out of the walkable area
/// under it. Baked whether the object is active or not; read once, when the mesh is baked.
class NavObstacle : public Component {
public:
    Vec3 size{1, 1, 1};  ///< box size in the object's local units, each >= 0

    static void Reflect(Reflector<NavObstacle>& r) { r.Field("size", &NavObstacle::size).Min(0).Unit("units"); }
};

}  // namespace eng
