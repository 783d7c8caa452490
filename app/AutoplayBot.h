#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace app {

/// A bot that plays through the same on-screen joystick a person drags: it presses near the
/// bottom of the screen and moves the pointer toward where it wants to walk. It collects notes,
/// fetches ordered dishes, serves them and pays into buy points it can afford.
class AutoplayBot {
public:
    /// The pointer and key events for the next frame, from the state after the last one.
    std::vector<eng::InputEvent> NextEvents(eng::Engine& engine);

private:
    bool ChooseTarget(eng::Engine& engine, eng::Vec3& target, bool& stay);
    eng::Vec3 SteerPoint(eng::Engine& engine, eng::Vec3 from, eng::Vec3 to);

    // Progress toward the current target; without any for a while the bot backs off, which also
    // steps it out of a serving zone it stood in before the order came (serving needs an entry).
    eng::Vec3 lastTarget_{};
    float bestDistance_ = 1e9f;
    double lastProgress_ = 0;
    double backOffUntil_ = -1;
    eng::Vec3 backOffDirection_{};
    float backOffSide_ = 1;
    bool pressed_ = false;
    eng::Vec2 base_{};
    eng::Vec2 last_{};
};

}  // namespace app
