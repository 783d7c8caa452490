#pragma once
#include "engine/core/Math.h"

namespace eng {

/// What the last bake produced.
struct NavMeshStats {
    int tiles = 0;              ///< tiles holding at least one polygon
    int polygons = 0;           ///< walkable polygons over all tiles
    double bakeMilliseconds = 0;
    Vec3 boundsMin{};           ///< world bounds of the walkable markup
    Vec3 boundsMax{};
};

}  // namespace eng
