#pragma once
#include <string>

#include "engine/core/Math.h"

namespace eng {

/// What the last bake produced.
struct NavMeshStats {
    int tiles = 0;              ///< tiles holding at least one polygon
    int polygons = 0;           ///< walkable polygons over all tiles
    bool fromFile = false;      ///< read from the scene's baked mesh file, not baked
    double bakeMilliseconds = 0;     ///< wall time (of reading the file, for a mesh read)
    double bakeCpuMilliseconds = 0;  ///< CPU time of the tiles' bakes over all threads
    Vec3 boundsMin{};           ///< world bounds of the walkable markup
    Vec3 boundsMax{};
    /// The first bake step that failed and where ("partition (tile 3,1)"): no mesh then, or,
    /// for packing and joining, a mesh without that tile. Empty after a bake that worked or
    /// found nothing walkable.
    std::string failure;
};

}  // namespace eng
