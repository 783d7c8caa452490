#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"

namespace eng {

class GameObject;
class Scene;
struct SceneDescription;

/// What a scene file holds besides its objects: its description (templates included), layers and
/// the layer pairs that never meet, the ids of its objects, free settings, and where it came from
/// (per-scene data: scene.Data<SceneInfo>()).
class SceneInfo {
public:
    explicit SceneInfo(Scene&);
    ~SceneInfo();

    std::string file;
    std::string assetsDir;
    /// The file as loaded; templates are instantiated from it.
    std::shared_ptr<const SceneDescription> description;
    std::vector<std::string> layers{"Default"};
    /// Unordered layer pairs whose colliders never meet.
    std::set<std::pair<int, int>> ignoredLayerPairs;
    std::map<std::string, Ref<GameObject>> ids;

    /// The file's free settings: an object, empty when the file gives none.
    const nlohmann::json& Settings() const { return *settings_; }
    nlohmann::json& Settings() { return *settings_; }

    /// -1 when no layer has that name.
    int LayerIndex(const std::string& name) const;
    std::string LayerName(int index) const;
    bool LayersMeet(int a, int b) const;

private:
    // Held apart so that this header needs only the JSON library's forward declaration.
    std::unique_ptr<nlohmann::json> settings_;
};

}  // namespace eng
