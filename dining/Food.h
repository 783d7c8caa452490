#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/TweenHandle.h"

namespace game {

class AudioManager;
class FoodSpawner;
class PlayerManager;
class Waiter;

/// A dish: waits in its counter slot, jumps onto the stack of the carrier that takes it, is
/// placed on a table by a server and makes the seated customer eat.
class Food : public eng::Component {
public:
    eng::Ref<eng::GameObject> stackAnchor;
    static constexpr float stackStep = 0.6f;  // height of one dish in a stack
    bool canPickUp = true;
    eng::Ref<PlayerManager> playerManager;
    float paySpeed = 0.3f;   // seconds, duration of the pick-up jump
    float jumpPower = 1.5f;  // scene units, height of the pick-up jump
    eng::Ref<eng::GameObject> targetPoint;
    std::string foodName;
    eng::Ref<FoodSpawner> foodSpawner;
    int foodIndex = 0;
    eng::Ref<AudioManager> audioManager;
    eng::Ref<Waiter> carrierWaiter;

    static void Reflect(eng::Reflector<Food>& r);
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;

    void PayCash(eng::GameObject* targetPos);
    void DownYPose();
    void LandOnStack();
    /// Thrown away from the stack: leaves its carrier (whose anchor drops one dish), jumps to
    /// `into` (a world point) over `seconds` and is destroyed there. It feeds nobody on the way.
    void Discard(eng::Vec3 into, float seconds, float height);

    bool IsJumping() const { return jumping_; }
    bool IsPlaced() const { return placed_; }
    bool IsDiscarded() const { return discarded_; }

private:
    void PickUpByPlayer(eng::GameObject& carrier, PlayerManager& player);
    void PickUpByWaiter(eng::GameObject& carrier, Waiter& waiter);
    void StartJump(eng::GameObject& carrier);
    void SetOwnCollidersEnabled(bool enabled);
    /// Ends a jump still under way without moving the dish: the stack and the slot are settled.
    void SettleJumpInPlace();

    eng::TweenHandle jump_;
    bool jumping_ = false;
    bool landed_ = false;
    bool placed_ = false;
    bool discarded_ = false;
};

}  // namespace game
