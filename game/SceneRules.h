#pragma once
#include <string>
#include <vector>

namespace eng {
class LoadContext;
class Scene;
}  // namespace eng

namespace game {

/// Refuses scene data the game cannot play: prices below 1, a table buy point with no customer
/// source in reach, listed buy points that disagree with the set-up (serial, stored hidden),
/// empty menus, menus that no counter of their room serves, dishes no menu lists, the no-order
/// name used as a dish, and counters without a dish and a spawn point for every slot.
void ValidateGameScene(eng::Scene& scene, eng::LoadContext& ctx);

/// The checks above, one sentence each, for the scene file reference.
std::vector<std::string> GameSceneRules();

}  // namespace game
