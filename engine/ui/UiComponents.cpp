/*
 * Makes the HUD component classes known to the scene loader and applies the scene's HUD settings.
 * RegisterUiComponents adds the classes and a validator; when the validator runs on a scene, it
 * reads settings/hud from the scene's SceneInfo and passes a valid reference size to that scene's
 * UiSystem.
 */
#include "engine/ui/UiComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// settings/hud/referenceSize: [width, height], both above 0, the screen the HUD was laid out on.
void LoadHudSettings(Scene& scene, LoadContext& ctx) {
    const SceneInfo* info = scene.FindData<SceneInfo>();
    // The hud block is optional: without it the reference size stays unset and ScaleFor returns 1.
    if (!info || !info->Settings().is_object() || !info->Settings().contains("hud")) return;
    const Json& hud = info->Settings()["hud"];
    if (!hud.is_object()) return ctx.Expected("/settings/hud", "an object", hud);
    for (auto it = hud.begin(); it != hud.end(); ++it)
        if (it.key() != "referenceSize") ctx.Fail("/settings/hud/" + it.key(), "unknown setting (known: referenceSize)");
    if (!hud.contains("referenceSize")) return;
    const Json& size = hud["referenceSize"];
    // The array test comes first so that size[0] and size[1] exist when read. [720, 1280] passes;
    // [720], [0, 1280] and [720, 1000000] are reported.
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() ||
        !(size[0].get<double>() > 0 && size[0].get<double>() < 1e6) || !(size[1].get<double>() > 0 && size[1].get<double>() < 1e6))
        return ctx.Expected("/settings/hud/referenceSize", "[width, height] in pixels, each above 0", size);
    scene.System<UiSystem>().SetReferenceSize({size[0].get<float>(), size[1].get<float>()});
}

// The fields' own limits are checked as they are read.
void CheckUiValues(Scene& scene, LoadContext& ctx) { LoadHudSettings(scene, ctx); }

}  // namespace

void RegisterUiComponents() {
    static bool done = false;
    if (done) return;
    // Keeps a second call from adding the validator twice.
    done = true;
    Registry& r = Registry::Instance();
    r.Register<RectElement>("RectElement");
    r.Register<UiImage>("UiImage");
    r.Register<UiText>("UiText");
    r.Register<UiButton>("UiButton");
    AddSceneValidator(CheckUiValues);
}

}  // namespace eng
