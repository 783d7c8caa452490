/*
 * Empties the player's carried stack into a bin when the player enters the trigger zone. Each dish
 * is handed to Food::Discard, which flies and destroys it, and the carried list is cleared in the
 * same call, so a second entry with an empty list does nothing.
 */
#include "dining/FoodBin.h"

#include "dining/Food.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "presentation/AudioManager.h"

namespace game {

void FoodBin::Reflect(eng::Reflector<FoodBin>& r) {
    r.Ref("mouth", &FoodBin::mouth)
        .Field("flySeconds", &FoodBin::flySeconds)
        .Min(0)
        .Unit("s")
        .Field("flyHeight", &FoodBin::flyHeight)
        .Unit("units")
        .Field("stagger", &FoodBin::stagger)
        .Min(0)
        .Unit("s")
        .Field("binSound", &FoodBin::binSound)
        .State("thrown", &FoodBin::thrown);
}

void FoodBin::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (o.tag != names::CarrierTag) return;
    PlayerManager* player = o.GetComponent<PlayerManager>();
    if (!player || player->collectedFood.empty()) return;
    eng::GameObject* at = mouth.Get();
    // An unset mouth makes the bin's own position the target.
    eng::Vec3 into = at ? at->transform.Position() : transform().Position();
    // Top first, each a moment after the one above it, so they fly in one by one.
    const size_t n = player->collectedFood.size();
    for (size_t k = 0; k < n; ++k) {
        Food* dish = player->collectedFood[n - 1 - k].Get();
        if (!dish) continue;
        // With the defaults the top dish flies 0.35 s, the next 0.41 s and the third 0.47 s. A
        // flySeconds of 0 drops the stagger too, so the whole stack gets a duration of 0.
        float seconds = flySeconds > 0 ? flySeconds + stagger * static_cast<float>(k) : 0;
        dish->Discard(into, seconds, flyHeight);
        ++thrown;
    }
    player->collectedFood.clear();
    eng::Log::Debug(gameObject().name, ": threw away ", n, " dishes");
    if (!binSound.empty())
        if (auto* audio = scene().FindFirst<AudioManager>()) audio->Play(binSound);
}

}  // namespace game
