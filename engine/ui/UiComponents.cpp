#include "engine/ui/UiComponents.h"

#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace eng {

namespace {

// Objects of the file only: templates are built and dropped before these checks run.
void CheckUiValues(Scene& scene, LoadContext& ctx) {
    for (RectElement* e : scene.FindAll<RectElement>(true))
        if (e->size.x < 0 || e->size.y < 0) ctx.Fail(ctx.PathOf(e) + "/size", "must not be negative");
    for (UiText* t : scene.FindAll<UiText>(true))
        if (!(t->fontSize > 0)) ctx.Fail(ctx.PathOf(t) + "/fontSize", "must be above 0");
}

}  // namespace

void RegisterUiComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::Instance();
    r.Register<RectElement>("RectElement");
    r.Register<UiImage>("UiImage");
    r.Register<UiText>("UiText");
    r.Register<UiButton>("UiButton");
    AddSceneValidator(CheckUiValues);
}

}  // namespace eng
