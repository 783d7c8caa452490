#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/InputEvent.h"

namespace eng {
class Engine;
class GameObject;
class UiButton;
}  // namespace eng

namespace game {
class AwayEarnings;
class BuyPoint;
class FoodBin;
class FoodSpawner;
class GameManager;
class PlayerManager;
class Table;
class Upgrades;
class WaiterSpawner;
}  // namespace game

namespace app {

/// A bot that plays through the same on-screen joystick a person drags: it presses near the
/// bottom of the screen and moves the pointer toward where it wants to walk. It collects notes,
/// fetches ordered dishes, serves them, pays into buy points it can afford and hires waiters
/// by tapping the hiring menu's button; full hands that nobody waiting wants go into a bin.
/// An upgrade it buys through the HUD when it is the cheapest thing left to buy: it opens the
/// upgrades panel, taps the row's button and closes the panel again.
/// It collects the money offered for the time away first.
class AutoplayBot {
public:
    /// The pointer and key events for the next frame, from the state after the last one.
    std::vector<eng::InputEvent> NextEvents(eng::Engine& engine);

    /// Targets given up on so far because walking toward them made no progress.
    int GiveUps() const { return giveUps_; }

private:
    enum class Goal { Walk, Stand, Hire };
    struct Target {
        eng::Vec3 position;
        Goal goal = Goal::Walk;
        game::WaiterSpawner* spot = nullptr;
    };
    struct Avoided {
        eng::Vec3 position;
        double until;
    };

    void Refresh(eng::Engine& engine);
    bool ChooseTarget(eng::Engine& engine, Target& target);
    bool IsAvoided(eng::Vec3 p, double now) const;
    eng::Vec3 SteerPoint(eng::Engine& engine, eng::Vec3 from, eng::Vec3 to);
    void Release(std::vector<eng::InputEvent>& events, double t);
    bool Tap(game::WaiterSpawner& spot, std::vector<eng::InputEvent>& events, double t);
    bool TapButton(eng::UiButton* button, std::vector<eng::InputEvent>& events, double t);
    /// The upgrade to buy now, or -1: the cheapest the money covers, unless a pad or a hire in
    /// reach costs less.
    int WantedUpgrade() const;
    /// Taps toward buying `wanted` (or closing the panel when -1); false when there is nothing to tap.
    bool TapUpgrades(int wanted, std::vector<eng::InputEvent>& events, double t);

    // What the scene holds, found once per load: searching the scene every frame costs.
    int loadedScene_ = -1;
    eng::Ref<game::PlayerManager> player_;
    eng::Ref<game::GameManager> ledger_;
    eng::Ref<game::AwayEarnings> away_;
    std::vector<eng::Ref<game::Table>> tables_;
    std::vector<eng::Ref<game::BuyPoint>> buyPoints_;
    std::vector<eng::Ref<game::FoodSpawner>> counters_;
    std::vector<eng::Ref<game::WaiterSpawner>> spots_;
    std::vector<eng::Ref<game::FoodBin>> bins_;
    eng::Ref<game::Upgrades> upgrades_;

    // Progress toward the current target; without any for a while the bot backs off, which also
    // steps it out of a serving zone it stood in before the order came (serving needs an entry).
    // A target that several back-offs did not bring nearer is given up for a while.
    eng::Vec3 lastTarget_{};
    float bestDistance_ = 1e9f;
    double lastProgress_ = 0;
    double backOffUntil_ = -1;
    eng::Vec3 backOffDirection_{};
    float backOffSide_ = 1;
    int backOffs_ = 0;
    int giveUps_ = 0;
    std::vector<Avoided> avoided_;
    eng::Vec3 watchFrom_{};
    double watchSince_ = 0;

    bool pressed_ = false;
    bool tapping_ = false;
    eng::Vec2 base_{};
    eng::Vec2 last_{};
};

}  // namespace app
