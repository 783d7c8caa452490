#pragma once
#include <string>

#include "app/Options.h"

namespace eng {
class Scene;
}

namespace app {

/// What a designer reads of a loaded scene: its rooms with their tables, menus and counters,
/// the buy points in their serial order with price, kind and what they open, the hiring spots
/// and their caps, and the first unlock the prices give.
std::string SceneSummary(eng::Scene& scene);

/// --check-scene FILE: loads and checks the scene without running it and prints its summary
/// (exit 0), or the loader's message (exit 2).
int CheckScene(const Options& options);

/// The scene file reference as docs/scene-format.md holds it.
std::string SceneReferenceText();
/// --scene-reference FILE: writes it. Exit code.
int WriteSceneReference(const std::string& path);

}  // namespace app
