#include "engine/render/MaterialLibrary.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/FieldCodec.h"

namespace eng {

namespace {

// A texture name of the file: "@generated" as it is, anything else a checked asset path.
std::string LoadTextureName(const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "a texture: an asset path or \"@name\"", j);
    std::string name = j.get<std::string>();
    if (name.empty()) ctx.Fail(p, "a texture name must not be empty");
    if (name[0] == '@') {
        if (name.size() == 1) ctx.Fail(p, "a generated texture needs a name after \"@\"");
        return name;
    }
    AssetRef asset;
    FieldCodec<AssetRef>::Load(j, asset, ctx, p);
    return asset.path;
}

void CheckKeys(const Json& j, std::initializer_list<const char*> keys, LoadContext& ctx, const std::string& p) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        std::string list;
        for (const char* key : keys) {
            known = known || k == key;
            list += (list.empty() ? "" : ", ") + std::string(key);
        }
        if (!known) ctx.Fail(p + "/" + k, "unknown key (expected " + list + ")");
    }
}

}  // namespace

Material* MaterialLibrary::Find(const std::string& name) {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

const Material* MaterialLibrary::Find(const std::string& name) const {
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

Material& MaterialLibrary::Add(const std::string& name, Color color, const std::string& texture) {
    auto& slot = materials_[name];
    if (!slot) slot = std::make_unique<Material>();
    slot->name = name;
    slot->color = color;
    slot->texture = texture.empty() ? nullptr : GetTexture(texture);
    return *slot;
}

std::vector<std::string> MaterialLibrary::MaterialNames() const {
    std::vector<std::string> names;
    for (auto& [name, m] : materials_) names.push_back(name);
    return names;
}

std::shared_ptr<Texture> MaterialLibrary::GetTexture(const std::string& name) {
    auto& slot = textures_[name];
    if (!slot) slot = std::make_shared<Texture>(Texture{name, WrapMode::Clamp, FilterMode::Linear});
    return slot;
}

Texture* MaterialLibrary::FindTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void MaterialLibrary::LoadSettings(const Json& settings, LoadContext& ctx) {
    if (settingsLoaded_) return;
    settingsLoaded_ = true;
    if (!settings.is_object()) return;
    if (settings.contains("textures")) {
        const Json& ts = settings["textures"];
        if (!ts.is_object()) ctx.Expected("/settings/textures", "an object of textures by name", ts);
        for (auto& [name, t] : ts.items()) {
            std::string p = "/settings/textures/" + name;
            std::string checked = LoadTextureName(Json(name), ctx, p);
            if (!t.is_object())
                ctx.Expected(p, "{\"wrapMode\": \"Clamp\" or \"Repeat\", \"filter\": \"Linear\" or \"Nearest\"}", t);
            CheckKeys(t, {"wrapMode", "filter"}, ctx, p);
            auto texture = GetTexture(checked);
            if (t.contains("wrapMode")) FieldCodec<WrapMode>::Load(t["wrapMode"], texture->wrapMode, ctx, p + "/wrapMode");
            if (t.contains("filter")) FieldCodec<FilterMode>::Load(t["filter"], texture->filter, ctx, p + "/filter");
        }
    }
    if (settings.contains("materials")) {
        const Json& ms = settings["materials"];
        if (!ms.is_object()) ctx.Expected("/settings/materials", "an object of materials by name", ms);
        for (auto& [name, m] : ms.items()) {
            std::string p = "/settings/materials/" + name;
            if (name.empty()) ctx.Fail(p, "a material name must not be empty");
            if (!m.is_object()) ctx.Expected(p, "{\"color\": [r, g, b, a], \"texture\": PATH}", m);
            CheckKeys(m, {"color", "texture"}, ctx, p);
            Color color = Color::White();
            if (m.contains("color")) FieldCodec<Color>::Load(m["color"], color, ctx, p + "/color");
            std::string texture;
            if (m.contains("texture")) texture = LoadTextureName(m["texture"], ctx, p + "/texture");
            Add(name, color, texture);
        }
    }
}

}  // namespace eng
