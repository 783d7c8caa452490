/*
 * Shows the frame timings as a text object in the scene. The object is looked up by its path on
 * each call, so no pointer to it is kept here that could outlive a scene.
 */
#include "app/DevOverlay.h"

#include <cstdio>

#include "engine/ui/RectElement.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace app {

void ShowDeveloperOverlay(eng::Engine& engine, const LogicalScreen& screen, bool shown, double frameSeconds) {
    eng::Scene& scene = engine.GetScene();
    eng::GameObject* o = scene.FindByPath("DevOverlay");
    if (!o) {
        // An overlay that was never shown is not created just to be hidden.
        if (!shown) return;
        o = scene.CreateObject("DevOverlay");
        auto* rect = o->AddComponent<eng::RectElement>();
        rect->anchor = eng::Anchor::BottomLeft;
        rect->position = {230, 40};
        rect->size = {440, 50};
        rect->Layout(screen.width, screen.height);
        o->AddComponent<eng::UiImage>()->color = {0, 0, 0, 0.6f};
        o->AddComponent<eng::UiText>()->fontSize = 26;
    }
    o->SetActive(shown);
    // snprintf cuts the text to the buffer if the numbers grow long.
    char text[96];
    std::snprintf(text, sizeof(text), "logic %.2f ms  frame %.1f ms", engine.LastLogicSeconds() * 1000.0,
                  frameSeconds * 1000.0);
    if (auto* label = o->GetComponent<eng::UiText>()) label->SetText(text);
}

}  // namespace app
