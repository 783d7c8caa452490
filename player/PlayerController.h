#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Animator;
class CharacterController;
}  // namespace eng

namespace game {

class Joystick;

/// Walks the player character where the joystick points, at a fixed speed, facing its way,
/// falling under gravity when off the ground.
class PlayerController : public eng::Component {
public:
    eng::Ref<Joystick> joystick;
    eng::Ref<eng::CharacterController> controller;
    eng::Ref<eng::Animator> anim;
    float speed = 5;      // units per second
    float gravity = 20;   // units per second squared, pulls down
    /// Falling this far below the start point puts the player back there (0: never).
    float fallResetDepth = 0;
    float sidePushSeconds = 0;  // optional: the side push eases over this long (0: in one move)

    static void Reflect(eng::Reflector<PlayerController>& r);
    void Start() override;
    void Update() override;
    /// A push of 2.5 units toward world +x through the mover's collision handling: at once, or
    /// eased out over `sidePushSeconds` when that is set.
    void SidePos();

private:
    eng::Vec3 moveVelocity;
    eng::Vec3 startPoint;
    float pushElapsed = -1;  // seconds into an eased side push; negative when none runs
};

}  // namespace game
