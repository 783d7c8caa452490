#pragma once
// The player fixture: a floor with a wall, the player (movement, contacts, stack anchor), a
// counter with a Burger and a Fries slot, a room with one table and a customer source, a spare
// table outside any room, a money pile, the HUD with the joystick, the camera and the services.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"
#include "player/PlayerManager.h"
#include "support/TestWorld.h"

namespace player_test {

class PlayerWorld {
public:
    /// With `withRoom` false the room is locked before its source sets up, so no customer comes.
    explicit PlayerWorld(bool withRoom = false) : w(testing_support::Fixture("fixtures/player.json")) {
        if (!withRoom) w.Object("Room")->SetActive(false);
    }

    game::Joystick* Stick() { return w.Get<game::Joystick>("HUD"); }
    game::PlayerController* Mover() { return w.Get<game::PlayerController>("Player"); }
    game::PlayerManager* Player() { return w.Get<game::PlayerManager>("Player"); }
    eng::GameObject* PlayerObject() { return w.Object("Player"); }
    eng::Vec3 PlayerPosition() { return PlayerObject()->transform.Position(); }
    void PlaceOnFloor(eng::Vec3 at) { PlayerObject()->transform.SetPosition({at.x, 0, at.z}); }

    bool StepUntil(const std::function<bool()>& done, double seconds) { return w.StepUntil(done, seconds); }

    testing_support::TestWorld w;
};

inline void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace player_test
