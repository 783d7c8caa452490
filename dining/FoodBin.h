#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "names/SceneNames.h"

namespace game {

/// A bin beside a counter, on an object with a trigger zone: the player walking onto it throws
/// the whole carried stack in. The dishes fly into the bin and are gone; the counters refill
/// their slots as they always do. A scene without a bin keeps every dish until it is served.
class FoodBin : public eng::Component {
public:
    eng::Ref<eng::GameObject> mouth;  // where the dishes fly to; unset: the bin's own position
    float flySeconds = 0.35f;         // seconds, >= 0 (0: gone at once)
    float flyHeight = 1.2f;           // units, height of the throw
    float stagger = 0.06f;            // seconds between two dishes' throws, >= 0
    std::string binSound = names::BinSound;  // sound cue played for a throw ("": none)

    static void Reflect(eng::Reflector<FoodBin>& r);
    void OnTriggerEnter(eng::Collider& other) override;

    /// Dishes thrown in since the scene started.
    int ThrownCount() const { return thrown; }

private:
    int thrown = 0;
};

}  // namespace game
