/*
 * Builds one velocity per frame from joystick and gravity and passes it to the mover. The joystick
 * steers only on the ground; in the air the last horizontal velocity carries on while gravity adds
 * up. A side push is a separate move on top, so it leaves that velocity unchanged.
 */
#include "player/PlayerController.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Animator.h"
#include "engine/tween/Ease.h"
#include "names/SceneNames.h"
#include "player/Joystick.h"

namespace game {

static constexpr float kSidePush = 2.5f;  // units toward world +x

void PlayerController::Reflect(eng::Reflector<PlayerController>& r) {
    r.Ref("joystick", &PlayerController::joystick)
        .Ref("controller", &PlayerController::controller)
        .Ref("anim", &PlayerController::anim)
        .Field("speed", &PlayerController::speed)
        .Min(0)
        .Unit("units/s")
        .Doc("Running speed at the joystick's full tilt.")
        .Field("gravity", &PlayerController::gravity)
        .Min(0)
        .Unit("units/s²")
        .Field("fallResetDepth", &PlayerController::fallResetDepth)
        .Unit("units")
        .Field("sidePushSeconds", &PlayerController::sidePushSeconds)
        .Unit("s")
        .State("moveVelocity", &PlayerController::moveVelocity);
}

void PlayerController::Start() { startPoint = transform().Position(); }

void PlayerController::Update() {
    if (fallResetDepth > 0 && transform().Position().y < startPoint.y - fallResetDepth) {
        // Off the floor somewhere the walls missed: back to the start rather than falling forever.
        transform().SetPosition(startPoint);
        // Without this the fall speed gathered so far would continue from the start point.
        moveVelocity = {};
    }
    eng::Vec2 d = joystick ? joystick->direction : eng::Vec2{};
    eng::CharacterController* mover = controller.Get();
    float dt = scene().time.deltaTime;
    if (mover && mover->IsGrounded()) {
        moveVelocity = {d.x, 0, d.y};
        // A zero direction gives no heading, so the player keeps facing the last way.
        if (moveVelocity.SqrLength() >= eng::kZeroSqr) transform().LookRotation(moveVelocity, {0, 1, 0});
        moveVelocity *= speed;
    }
    moveVelocity.y -= gravity * dt;
    if (mover) mover->Move(moveVelocity * dt);
    if (mover && pushElapsed >= 0) {
        // Each frame asks for the growth of the eased curve, so the steps add up to 2.5 at any
        // frame rate. Two steps of half the time give 1.875 and 0.625.
        float t0 = pushElapsed / sidePushSeconds;
        pushElapsed += dt;
        float t1 = std::min(1.0f, pushElapsed / sidePushSeconds);
        mover->Move({kSidePush * (eng::Evaluate(eng::Ease::OutQuad, t1) - eng::Evaluate(eng::Ease::OutQuad, t0)), 0, 0});
        if (t1 >= 1) pushElapsed = -1;
    }
    if (auto* a = anim.Get()) a->SetBool(names::PlayerWalkFlag, d.SqrLength() >= eng::kZeroSqr);
}

void PlayerController::SidePos() {
    if (sidePushSeconds > 0) {
        // A call during a running push starts over and drops the rest.
        pushElapsed = 0;
        return;
    }
    if (auto* mover = controller.Get()) mover->Move({kSidePush, 0, 0});
}

}  // namespace game
