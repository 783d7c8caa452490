#pragma once

namespace eng {
class LoadContext;
class Scene;
}  // namespace eng

namespace game {

/// Refuses scene data the game cannot play: prices below 1, a table buy point with no customer
/// source in reach, listed buy points that disagree with the set-up (serial, stored hidden),
/// empty menus and counters without their two slots.
void ValidateGameScene(eng::Scene& scene, eng::LoadContext& ctx);

}  // namespace game
