#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace game {

class AudioManager;
class CanvasUiManager;
class Food;
class GameManager;

/// The player character's side of every contact: the carried stack of dishes, serving tables,
/// collecting notes, buy points and hiring spots.
class PlayerManager : public eng::Component {
public:
    std::vector<eng::Ref<Food>> collectedFood;  // bottom of the stack first
    eng::Prefab moneySprite;                    // HUD icon shown for a collected note
    eng::Ref<eng::GameObject> moneyUiPos;       // where that icon is shown
    int stackCapacity = 0;                      // most dishes carried at once (0: no limit)

    static constexpr int kNoteValue = 2;
    /// Money a collected note adds (the income upgrade raises it).
    int noteValue = kNoteValue;  // money units, >= 0

    /// Whether the stack holds as many dishes as it may (never without a capacity).
    bool StackFull() const { return stackCapacity > 0 && static_cast<int>(collectedFood.size()) >= stackCapacity; }

    static void Reflect(eng::Reflector<PlayerManager>& r);
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    void Serve(eng::GameObject& tableObject);
    void Money(eng::GameObject& note);

    eng::Ref<GameManager> ledger;
    eng::Ref<CanvasUiManager> hud;
    eng::Ref<AudioManager> audio;
};

}  // namespace game
