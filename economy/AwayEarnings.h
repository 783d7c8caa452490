#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class UiButton;
class UiText;
}  // namespace eng

namespace game {

class GameManager;

/// Pays for the time the game was closed: keeps the calendar time of play in the store and,
/// at start, offers on a welcome-back panel what the hired staff earned meanwhile ("While you
/// were away: 1,240", Collect).
///
/// The rate is computed from the staff: every hire at a hiring spot earns that spot's
/// `awayIncomePerMinute`. Time away counts up to `maxAwaySeconds`; a clock that went back,
/// less than `minAwaySeconds` away, or no staff gives nothing. An offer not collected stays
/// saved and is offered again, with any later time away added.
class AwayEarnings : public eng::Component {
public:
    eng::Ref<eng::GameObject> panel;         // shown while there is an offer
    eng::Ref<eng::UiText> amountText;        // "While you were away: 1,240"
    eng::Ref<eng::UiButton> collectButton;   // bound to Collect in the scene
    std::string textPrefix = "While you were away: ";
    int maxAwaySeconds = 7200;  // seconds, >= 0
    int minAwaySeconds = 60;    // seconds, >= 0
    float stampSeconds = 10;    // seconds between writes of the calendar time, > 0

    int offer = 0;              // money waiting to be collected
    int awaySeconds = 0;        // the time away counted at this start (after the cap)

    static void Reflect(eng::Reflector<AwayEarnings>& r);
    void Start() override;

    /// Adds the offer to the money total and closes the panel.
    void Collect();
    /// Money a minute the hired staff earn while away, from the saved hires.
    int RatePerMinute();

private:
    void Stamp();
    void Show();

    eng::Ref<GameManager> ledger;
    std::int64_t stamped_ = 0;
};

/// 1240 as "1,240".
std::string GroupedDigits(std::int64_t value);

}  // namespace game
