#pragma once
// The scene's baked mesh file: written by --prepare-scene, read at load while it still holds.
#include <string>

#include "engine/nav/NavBakeSettings.h"

namespace eng {

class Scene;

/// The baked mesh file `settings` name ("bakedMesh"), beside the scene's file; empty when they
/// name none or the scene came from no file.
std::string NavBakedMeshPath(Scene& scene, const NavBakeSettings& settings);

enum class NavBakeWrite {
    Written,
    BakeFailed,   ///< a mesh without some of its tiles is not worth keeping
    CannotWrite,
};

/// Bakes the scene's markup now, with the settings of its NavWorld, and writes the mesh to
/// `path` (replaced whole or left as it was). `error` says what went wrong when it was not written.
NavBakeWrite WriteNavBakedMesh(Scene& scene, const std::string& path, std::string* error);

}  // namespace eng
