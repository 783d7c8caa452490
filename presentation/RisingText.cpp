/*
 * Animates a world text from the position and alpha it has at Start: each Update computes both
 * afresh from elapsed time, so nothing drifts with the frame rate. Show makes the object from a
 * prefab and sets its words; the component then runs by itself until its time is up and destroys
 * the object.
 */
#include "presentation/RisingText.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneLoader.h"

namespace game {

void RisingText::Reflect(eng::Reflector<RisingText>& r) {
    r.Field("riseHeight", &RisingText::riseHeight)
        .Unit("units")
        .Field("seconds", &RisingText::seconds)
        .Positive()
        .Unit("s")
        .Doc("How long the text rises and fades before it goes.");
}

void RisingText::Start() {
    from = transform().Position();
    if (auto* text = gameObject().GetComponentInChildren<eng::WorldText>(true)) alpha = text->color.a;
}

void RisingText::Update() {
    elapsed += scene().time.deltaTime;
    // Capped at 1 so that a long last frame ends exactly at full height and zero alpha instead of
    // overshooting.
    const float k = std::min(elapsed / seconds, 1.0f);
    // Eases out: quick at first, settling as it fades.
    const float rise = 1 - (1 - k) * (1 - k);
    transform().SetPosition({from.x, from.y + riseHeight * rise, from.z});
    // Fades slowly at first: at k = 0.5 the text has risen 0.75 of riseHeight and still has 0.75
    // of its alpha.
    if (auto* text = gameObject().GetComponentInChildren<eng::WorldText>(true)) text->color.a = alpha * (1 - k * k);
    if (k >= 1 && !gameObject().IsBeingDestroyed()) scene().Destroy(&gameObject());
}

eng::GameObject* RisingText::Show(eng::Scene& scene, const eng::Prefab& prefab, eng::Vec3 at, const std::string& text) {
    if (!prefab.IsSet()) return nullptr;
    eng::GameObject* made = eng::Instantiate(scene, prefab, at, eng::Quat::Identity(), nullptr);
    if (!made) return nullptr;
    if (auto* t = made->GetComponentInChildren<eng::WorldText>(true)) t->SetText(text);
    return made;
}

}  // namespace game
