/*
 * Stores a material reference as plain text and, on load, checks it against the materials declared
 * in the scene's settings.
 */
#include "engine/render/MaterialName.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

void FieldCodec<MaterialName>::Load(const Json& j, MaterialName& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "a material name (text)", j);
    v.name = j.get<std::string>();
    // An empty name skips the check, and so does a load without scene info.
    if (v.name.empty() || !ctx.info) return;
    MaterialLibrary& library = ctx.GetScene().Data<MaterialLibrary>();
    // Must come before Find, or a declared material might not be in the library yet.
    library.LoadSettings(ctx.info->Settings(), ctx);
    if (!library.Find(v.name)) {
        std::string known;
        for (auto& n : library.MaterialNames()) known += (known.empty() ? "" : ", ") + n;
        ctx.Fail(p, "no material is named \"" + v.name + "\" (settings/materials has " +
                        (known.empty() ? std::string("none") : known) + ")");
    }
}

void FieldCodec<MaterialName>::Dump(const MaterialName& v, Json& out) { out = v.name; }

}  // namespace eng
