#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Material.h"

namespace eng {

class LoadContext;
class Scene;

/// The scene's materials and textures by name (per-scene data: scene.Data<MaterialLibrary>()).
/// A scene file declares them in its settings:
///   "settings": {
///     "textures":  {"textures/wood.png": {"wrapMode": "Repeat"}},
///     "materials": {"Wood": {"color": [0.6, 0.4, 0.2, 1], "texture": "textures/wood.png"}}
///   }
/// A texture is an asset path (checked at load) or "@name" for a generated one; textures that
/// materials name without a "textures" entry start with wrap mode Clamp.
class MaterialLibrary {
public:
    explicit MaterialLibrary(Scene&) {}

    /// nullptr when no material has that name.
    Material* Find(const std::string& name);
    const Material* Find(const std::string& name) const;
    /// White and untextured: what renderers without a (known) material show.
    const Material& Default() const { return default_; }
    /// Adds or replaces a material; `texture` empty for none.
    Material& Add(const std::string& name, Color color, const std::string& texture = "");
    std::vector<std::string> MaterialNames() const;

    /// The texture of that name, made (Clamp) on first use.
    std::shared_ptr<Texture> GetTexture(const std::string& name);
    Texture* FindTexture(const std::string& name) const;

    /// Reads "textures" and "materials" of a scene file's settings; faults are load errors
    /// pointing into /settings. Runs once per scene (later calls do nothing).
    void LoadSettings(const nlohmann::json& settings, LoadContext& ctx);
    bool SettingsLoaded() const { return settingsLoaded_; }

private:
    std::map<std::string, std::unique_ptr<Material>> materials_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    Material default_{"Default", Color::White(), nullptr};
    bool settingsLoaded_ = false;
};

}  // namespace eng
