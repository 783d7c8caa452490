#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// Swings its leaf open while a carrier or a door opener stands in the doorway and closed when
/// one leaves, each turn over one second; the turn started last decides.
class Door : public eng::Component {
public:
    eng::Ref<eng::GameObject> door;  // the leaf
    eng::Vec3 start{0, 90, 0};       // degrees, local angles while someone is in the doorway
    eng::Vec3 end{0, 0, 0};          // degrees, local angles once they leave

    static constexpr float kTurnSeconds = 1.0f;

    static void Reflect(eng::Reflector<Door>& r);
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    static bool OpensDoor(const eng::Collider& other);
    void TurnTo(eng::Vec3 angles);
};

}  // namespace game
