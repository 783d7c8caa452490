// The shipped restaurant's layout: what the player can reach, and where money lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dining/CashBatch.h"
#include "dining/Food.h"
#include "dining/FoodBin.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/WaiterSpawner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"
#include "player/PlayerManager.h"
#include "tests/support/SaveFile.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

const std::string kScene = Source("scenes/default.json");

/// Distance between two boxes seen from above (0 when they overlap).
float FootprintGap(const eng::Aabb& a, const eng::Aabb& b) {
    float dx = std::max({0.0f, a.min.x - b.max.x, b.min.x - a.max.x});
    float dz = std::max({0.0f, a.min.z - b.max.z, b.min.z - a.max.z});
    return std::sqrt(dx * dx + dz * dz);
}

eng::Aabb TriggerOf(eng::GameObject& o) {
    auto* zone = o.GetComponent<eng::Collider>();
    EXPECT_NE(zone, nullptr) << o.Path();
    return zone ? zone->Shape().Bounds() : eng::Aabb{};
}

/// Every room and table shown, as after buying everything.
void SeedEverythingPaid(const SaveFile& save) {
    save.Seed([](eng::KeyValueStore& s) { testing_support::MarkEverythingPaid(s); });
}

// A player who can touch a note and a pad at once drains its money into the pad by accident:
// every note of every table's pile lies further than the player's width from every buy point,
// and no pad reaches into another table's serving zone.
TEST(ShippedScene, NotesAndServingZonesLieClearOfEveryBuyPoint) {
    TestWorld w(kScene);
    w.Step();
    float playerWidth = 2 * w.scene().FindFirst<game::PlayerManager>()->GetComponent<eng::CharacterController>()->radius;
    auto buyPoints = w.scene().FindAll<game::BuyPoint>(true);
    ASSERT_EQ(buyPoints.size(), 6u);
    auto tables = w.scene().FindAll<game::Table>(true);
    ASSERT_EQ(tables.size(), 9u);
    // The customer sits within its agent's stopping distance of the chair.
    const float seatSlack = 0.15f;
    for (game::Table* t : tables) {
        SCOPED_TRACE(t->gameObject().name);
        eng::Vec3 chair = t->chairTransform->transform.Position();
        eng::GameObject* pile = eng::Instantiate(w.scene(), eng::Prefab{"Money"}, {chair.x, 0.5f, chair.z}, eng::Quat::Identity());
        w.Step();
        ASSERT_EQ(pile->Children().size(), 4u);
        for (eng::GameObject* note : pile->Children()) {
            for (game::BuyPoint* bp : buyPoints) {
                if (bp->objectToUnlock.Get() == &t->gameObject()) continue;  // gone once its table is there
                EXPECT_GE(FootprintGap(TriggerOf(*note), TriggerOf(bp->gameObject())), playerWidth + seatSlack)
                    << note->name << " by " << bp->gameObject().name;
            }
        }
        w.scene().Destroy(pile);
        for (game::BuyPoint* bp : buyPoints) {
            if (bp->objectToUnlock.Get() == &t->gameObject()) continue;  // a table's own pad
            EXPECT_FALSE(TriggerOf(t->gameObject()).Overlaps(TriggerOf(bp->gameObject()))) << bp->gameObject().name;
        }
    }
}

// Nor does a pad lie where the player stands to take a dish at a counter.
TEST(ShippedScene, CounterSlotsLieClearOfEveryBuyPoint) {
    SaveFile save("shipped-counters");
    save.Seed([](eng::KeyValueStore& s) {
        // Room 2 shown, its buy points not yet paid.
        s.SetString(game::keys::PerSpot(4, game::keys::UnlockedSuffix), game::keys::UnlockedMark);
    });
    TestWorld w(kScene, save.Path());
    w.Step(2);
    float playerWidth = 2 * w.scene().FindFirst<game::PlayerManager>()->GetComponent<eng::CharacterController>()->radius;
    auto buyPoints = w.scene().FindAll<game::BuyPoint>(true);
    auto dishes = w.scene().FindAll<game::Food>();
    ASSERT_EQ(dishes.size(), 4u) << "two counters of two slots";
    for (game::Food* dish : dishes)
        for (game::BuyPoint* bp : buyPoints)
            EXPECT_GE(FootprintGap(TriggerOf(dish->gameObject()), TriggerOf(bp->gameObject())), playerWidth)
                << dish->foodName << " by " << bp->gameObject().name;
}

// Nor where the player stands to throw the stack away: each bin's zone lies a player's width
// clear of every pad, hiring spot and counter slot, so emptying the hands spends or takes
// nothing by accident.
TEST(ShippedScene, BinsLieClearOfPadsSpotsAndCounterSlots) {
    SaveFile save("shipped-bins");
    save.Seed([](eng::KeyValueStore& s) {
        s.SetString(game::keys::PerSpot(4, game::keys::UnlockedSuffix), game::keys::UnlockedMark);
    });
    TestWorld w(kScene, save.Path());
    w.Step(2);
    float playerWidth = 2 * w.scene().FindFirst<game::PlayerManager>()->GetComponent<eng::CharacterController>()->radius;
    auto bins = w.scene().FindAll<game::FoodBin>();
    ASSERT_EQ(bins.size(), 2u) << "one beside each counter";
    std::vector<eng::GameObject*> others;
    for (game::BuyPoint* bp : w.scene().FindAll<game::BuyPoint>(true)) others.push_back(&bp->gameObject());
    for (game::WaiterSpawner* spot : w.scene().FindAll<game::WaiterSpawner>(true)) others.push_back(&spot->gameObject());
    for (game::Food* dish : w.scene().FindAll<game::Food>()) others.push_back(&dish->gameObject());
    for (game::FoodBin* bin : bins)
        for (eng::GameObject* o : others)
            EXPECT_GE(FootprintGap(TriggerOf(bin->gameObject()), TriggerOf(*o)), playerWidth)
                << bin->gameObject().Path() << " by " << o->Path();
}

// Walking into each customers' door for seconds keeps the player inside, on the floor.
TEST(ShippedScene, ThePlayerCannotLeaveThroughTheCustomersDoors) {
    SaveFile save("shipped-doors");
    SeedEverythingPaid(save);
    struct Case {
        const char* door;
        eng::Vec3 from;
    } cases[] = {{"room 1", {-3, 0, -6}}, {"room 2", {17, 0, -6}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.door);
        TestWorld w(kScene, save.Path());
        w.Step();
        eng::GameObject& player = *w.ById("player");
        player.transform.SetPosition(c.from);
        auto* stick = w.scene().FindFirst<game::Joystick>();
        float lowest = 0, southmost = 0;
        for (int f = 0; f < 60 * 4; ++f) {
            stick->direction = {0, -1};
            w.Step();
            lowest = std::min(lowest, player.transform.Position().y);
            southmost = std::min(southmost, player.transform.Position().z);
        }
        EXPECT_GT(southmost, -8.0f) << "passed the door";
        EXPECT_GT(lowest, -0.1f);
    }
}

// Should the player still get off the floor, it comes back to where it started.
TEST(ShippedScene, APlayerOffTheFloorComesBackToItsStart) {
    TestWorld w(kScene);
    w.Step();
    eng::GameObject& player = *w.ById("player");
    eng::Vec3 start = player.transform.Position();
    player.transform.SetPosition({-3, 0, -20});
    bool back = false;
    for (int f = 0; f < 60 * 3 && !back; ++f) {
        w.Step();
        back = std::hypot(player.transform.Position().x - start.x, player.transform.Position().z - start.z) < 0.1f;
    }
    EXPECT_TRUE(back);
    w.Step(30);
    EXPECT_NEAR(player.transform.Position().y, start.y, 0.05f);
}

}  // namespace
