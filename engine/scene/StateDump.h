#pragma once
#include <nlohmann/json_fwd.hpp>

namespace eng {

class Scene;

/// {"frame", "time", "objects": [{"path", "id", "tag", "active", "position", "components"}]},
/// every object in hierarchy order with each component's reflected fields.
nlohmann::json DumpSceneState(const Scene& scene);

}  // namespace eng
