#pragma once
// Every saved-progress key of the game. Players' saves depend on these texts: never change them.
#include <string>

namespace game::keys {

inline constexpr const char* MoneyKey = "money";
inline constexpr const char* SoundOffKey = "soundOff";
inline constexpr const char* TutorialDoneKey = "tutorialDone";
inline constexpr const char* SelectedSkinKey = "selectedSkin";
// Kept only by scenes that pay for time away: the calendar second of the last save (decimal
// text, so it does not run out in 2038) and the money offered for the time away and not yet
// collected.
inline constexpr const char* LastPlayedKey = "lastPlayed";
inline constexpr const char* AwayOfferKey = "awayOffer";

// Per-spot keys are the spot's serial number in decimal followed directly by a suffix. No suffix
// starts with a digit and no fixed key is digits followed by a suffix, so keys never coincide.
inline constexpr const char* RemainingSuffix = "_remaining";
inline constexpr const char* UnlockedSuffix = "_unlocked";
inline constexpr const char* WaiterPriceSuffix = "_waiterPrice";
inline constexpr const char* WaitersHiredSuffix = "_waitersHired";
inline constexpr const char* UnlockedMark = "paid";

inline std::string PerSpot(int serial, const char* suffix) { return std::to_string(serial) + suffix; }

}  // namespace game::keys
