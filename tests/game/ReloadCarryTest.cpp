// Where a player kept across a reload in place may stand.
#include "game/ReloadCarry.h"

#include <string>

#include <gtest/gtest.h>

#include "support/SceneJson.h"
#include "support/TestWorld.h"

namespace {

using testing_support::Json;

TEST(ReloadCarry, APointStandsOnTheTopOfASolidBoxOrAWalkableAndNowhereElse) {
    // The Floor's top lies at -0.5 + 0.5 = 0 and its edges at x and z = 5 and -5, so 4.9 stands
    // and 5.1 does not. The Deck's top is at 1.5 + 0.5 = 2, and its quarter turn swaps 4 by 2 into
    // x from 19 to 21 and z from -2 to 2.
    const Json doc = Json::parse(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10], "components": [{"type": "BoxCollider"}]},
      {"name": "Deck", "position": [20, 1.5, 0], "rotation": [0, 90, 0], "components": [{"type": "NavWalkable", "size": [4, 1, 2]}]},
      {"name": "Zone", "position": [0, -0.5, 20], "scale": [10, 1, 10], "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Hidden", "active": false, "position": [-20, -0.5, 0], "scale": [10, 1, 10], "components": [{"type": "BoxCollider"}]}
    ]})");
    testing_support::SceneFile file("reload_carry", doc);
    testing_support::TestWorld world(file.Path());
    // The heights bracket the tolerance: 0.7 above a top still counts as standing, 3 above does
    // not, nor does 1 below. The inactive floor counts too, unlike the trigger.
    const struct {
        eng::Vec3 point;
        bool stands;
        const char* where;
    } cases[] = {
        {{0, 0, 0}, true, "the floor's middle"},
        {{4.9f, 0, -4.9f}, true, "the floor's corner"},
        {{5.1f, 0, 0}, false, "past the floor's edge"},
        {{0, 0.7f, 0}, true, "a little above the floor"},
        {{0, 3, 0}, false, "high above the floor"},
        {{0, -1, 0}, false, "under the floor"},
        {{20.9f, 2, 1.9f}, true, "the turned deck's corner (2 wide along x, 4 along z)"},
        {{21.5f, 2, 0}, false, "beside the turned deck"},
        {{20, 0, 0}, false, "under the deck"},
        {{0, 0, 20}, false, "a trigger zone, not a floor"},
        {{-20, 0, 0}, true, "a floor not shown yet"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::StandsOnFloor(world.scene(), c.point), c.stands) << c.where;
}

}  // namespace
