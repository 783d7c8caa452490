#pragma once
// The developer shortcuts: one list for the components that act on them and for the runners
// that let them through only with --dev-keys, so a player's stray press never wipes progress.
namespace game {

inline constexpr char kWipeKey = 'p';    // deletes all saved progress
inline constexpr char kReloadKey = 'r';  // reloads the scene
inline constexpr char kMoneyKey = 'm';   // adds 50000 money
inline constexpr char kHireKey = 's';    // hires at every spot the total covers

inline bool IsDeveloperKey(int key) {
    return key == kWipeKey || key == kReloadKey || key == kMoneyKey || key == kHireKey;
}

}  // namespace game
