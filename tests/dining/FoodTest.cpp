/*
 * Drives a food counter through whole simulated frames and checks how dishes are spawned, picked
 * up, stacked, served and replaced. The first step fills the slots; after that a test teleports a
 * carrier onto a spawn point, steps until physics reports the contact, and reads the result from
 * the carrier, the dish and the counter. Most checks turn on two pieces of shared state that must
 * stay in agreement: the player's list of held dishes and the height of the stack anchor, which
 * rises one step for a dish taken and drops one step for a dish served. Several cases act on a
 * dish still in its jump, because pickup takes effect at once while landing comes later.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "engine/audio/AudioDevice.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "staff/Waiter.h"
#include "support/TestWorld.h"

namespace dining_test {
namespace {

using game::Food;
using game::FoodSpawner;
using game::PlayerManager;
namespace names = game::names;

// A counter (turned 90 degrees) with a Burger slot and a Fries slot, the player (a carrier
// without movement, placed by the test), a waiter, a table far away and the sound service.
class CounterWorld {
public:
    // No frame is stepped here, so a test can still change the scene before the dishes exist. Each
    // test has to step once before it reads a slot.
    CounterWorld() : w(testing_support::Fixture("fixtures/counter.json")) {}

    FoodSpawner* Counter() { return w.Get<FoodSpawner>("Counter"); }
    PlayerManager* Player() { return w.Get<PlayerManager>("Player"); }
    game::Waiter* WaiterCarrier() { return w.Get<game::Waiter>("Waiter"); }
    game::Table* TheTable() { return w.Get<game::Table>("Table"); }
    // Found by child index, so this depends on the order of the player's children in the fixture.
    eng::GameObject* Anchor() { return w.Object("Player")->Child(1); }
    eng::Vec3 SpawnPoint(int slot) { return w.Object("Counter/Spawn" + std::to_string(slot))->transform.Position(); }
    eng::Vec3 TableTop() { return w.Object("Table/Top")->transform.Position(); }

    /// The dishes waiting in a slot of the counter.
    std::vector<Food*> InSlot(int slot) {
        std::vector<Food*> out;
        // Waiting dishes are children of the counter, and a taken one is reparented to its
        // carrier, so it drops out of this list at once, even in mid-jump.
        for (eng::GameObject* child : w.Object("Counter")->Children())
            if (auto* f = child->GetComponent<Food>())
                if (f->foodIndex == slot && !child->IsBeingDestroyed()) out.push_back(f);
        return out;
    }

    // Teleports on the ground plane, dropping the height of the target point. The contact is
    // noticed in a later step, so callers must step before expecting a pickup.
    void PlaceOnFloor(const std::string& who, eng::Vec3 at) { w.Object(who)->transform.SetPosition({at.x, 0, at.z}); }
    void PlayerTo(int slot) { PlaceOnFloor("Player", SpawnPoint(slot)); }
    void PlayerAway() { PlaceOnFloor("Player", {0, 0, -4}); }

    /// Steps until the player holds `count` dishes; false after a second.
    bool TakeUntil(size_t count) {
        // The list grows when a dish is taken, not when it lands, so this can return with the
        // newest dish still in the air. Sixty frames make the one-second limit.
        for (int i = 0; i < 60 && Player()->collectedFood.size() < count; ++i) w.Step();
        return Player()->collectedFood.size() >= count;
    }

    size_t Plays(const char* clip) {
        size_t n = 0;
        // Adds one for a match and zero otherwise, over everything recorded since the world was
        // built.
        for (auto& r : w.engine->Audio().Records()) n += r.clip == clip;
        return n;
    }

    testing_support::TestWorld w;
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(FoodSpawnerTest, SetUpPutsEachSlotsDishAtItsSpawnPoint) {
    for (bool swapped : {false, true}) {
        // A fresh world for each pass, since the swap must come before the first step spawns from
        // the templates.
        CounterWorld cw;
        // With the templates swapped, slot numbers come from the slot, not from the template.
        if (swapped) std::swap(cw.Counter()->food[0], cw.Counter()->food[1]);
        cw.w.Step();
        const char* kinds[2] = {swapped ? "Fries" : "Burger", swapped ? "Burger" : "Fries"};
        eng::Quat counterRotation = cw.w.Object("Counter")->transform.Rotation();
        for (int slot = 0; slot < 2; ++slot) {
            auto dishes = cw.InSlot(slot);
            ASSERT_EQ(dishes.size(), 1u) << "slot " << slot;
            Food* f = dishes[0];
            EXPECT_EQ(f->foodName, kinds[slot]);
            EXPECT_TRUE(f->canPickUp);
            EXPECT_EQ(f->foodSpawner.Get(), cw.Counter());
            ExpectNear(f->transform().Position(), cw.SpawnPoint(slot));
            // A quaternion and its negative are the same rotation, so the absolute dot product is
            // compared with 1.
            EXPECT_NEAR(std::fabs(eng::Dot(f->transform().Rotation(), counterRotation)), 1.0f, 1e-6f);
        }
        EXPECT_EQ(cw.w.Object("Counter")->Children().size(), 6u);  // four points and two dishes
    }
}

TEST(FoodTest, PlayerTakesAWaitingDishAtOnceAndItLandsOnTheAnchor) {
    CounterWorld cw;
    cw.w.Step();
    Food* dish = cw.InSlot(0)[0];
    // Read before the pickup, because the anchor itself moves up afterwards while the dish must
    // land at this earlier height.
    eng::Vec3 anchorLocal = cw.Anchor()->transform.LocalPosition();
    float anchorY = cw.Anchor()->transform.Position().y;

    cw.PlayerTo(0);
    cw.w.Step(2);  // the next physics step sees the contact
    ASSERT_FALSE(dish->canPickUp);
    EXPECT_EQ(dish->gameObject().Parent(), cw.w.Object("Player"));
    ASSERT_EQ(cw.Player()->collectedFood.size(), 1u);
    EXPECT_EQ(cw.Player()->collectedFood[0].Get(), dish);
    EXPECT_EQ(dish->stackAnchor.Get(), cw.Anchor());
    const auto& buzz = cw.w.engine->GetHaptics().Records();
    ASSERT_EQ(buzz.size(), 1u);
    EXPECT_EQ(buzz[0].milliseconds, 30);
    EXPECT_EQ(cw.Plays(names::PickupSound), 1u);

    // It jumps in the player's space while the player walks on; the slot stays empty meanwhile.
    cw.PlayerAway();
    float highest = -1e9f;
    int frames = 0;
    // The frame cap keeps a jump that never ends from hanging the test; the assertion after the
    // loop then reports it.
    while (dish->IsJumping() && frames < 60) {
        EXPECT_TRUE(cw.InSlot(0).empty());
        cw.w.Step();
        ++frames;
        // Local height, since the player has been moved away and world positions would mix in that
        // move.
        highest = std::max(highest, dish->transform().LocalPosition().y);
    }
    ASSERT_FALSE(dish->IsJumping());
    // The jump lasts paySpeed seconds at 60 frames a second: 0.3 would give 18 frames, with two
    // either way allowed for step rounding.
    EXPECT_NEAR(frames, dish->paySpeed * 60, 2);
    EXPECT_GT(highest, anchorLocal.y + 0.5f * dish->jumpPower);
    ExpectNear(dish->transform().LocalPosition(), anchorLocal);
    EXPECT_NEAR(std::fabs(eng::Dot(dish->transform().LocalRotation(), eng::Quat::Identity())), 1.0f, 1e-6f);
    EXPECT_NEAR(cw.Anchor()->transform.Position().y, anchorY + Food::stackStep, 1e-5f);

    // The slot is refilled once.
    auto refill = cw.InSlot(0);
    ASSERT_EQ(refill.size(), 1u);
    EXPECT_NE(refill[0], dish);
    EXPECT_TRUE(refill[0]->canPickUp);
    // Two more seconds, far longer than a jump, give a wrong second refill time to show up.
    cw.w.StepSeconds(2);
    EXPECT_EQ(cw.InSlot(0).size(), 1u);
    EXPECT_EQ(cw.InSlot(1).size(), 1u);
    EXPECT_EQ(cw.Player()->collectedFood.size(), 1u);
}

TEST(FoodTest, SecondDishTakenBeforeTheFirstLandsLandsOneStepHigher) {
    CounterWorld cw;
    cw.w.Step();
    eng::Vec3 anchorLocal = cw.Anchor()->transform.LocalPosition();
    cw.PlayerTo(0);
    ASSERT_TRUE(cw.TakeUntil(1));
    cw.PlayerTo(1);
    ASSERT_TRUE(cw.TakeUntil(2));
    Food* first = cw.Player()->collectedFood[0].Get();
    Food* second = cw.Player()->collectedFood[1].Get();
    // Both must still be in the air here, or the test would no longer cover overlapping jumps.
    ASSERT_TRUE(first->IsJumping() && second->IsJumping());
    cw.PlayerAway();
    cw.w.StepSeconds(0.6);
    EXPECT_EQ(first->foodName, "Burger");
    EXPECT_EQ(second->foodName, "Fries");
    ExpectNear(first->transform().LocalPosition(), anchorLocal);
    // Measured from the anchor before any pickup, the first dish rests at 0 steps, the second at
    // 1, and the anchor ends at 2, ready for a third.
    ExpectNear(second->transform().LocalPosition(), anchorLocal + eng::Vec3{0, Food::stackStep, 0});
    EXPECT_NEAR(cw.Anchor()->transform.LocalPosition().y, anchorLocal.y + 2 * Food::stackStep, 1e-5f);
}

TEST(FoodTest, PlayerStandingAtTheCounterTakesEachNewDishOneJumpApart) {
    CounterWorld cw;
    cw.w.Step();
    cw.PlayerTo(0);
    std::vector<double> taken;
    // 66 frames are 1.1 seconds. With a pickup about every 0.3 seconds, that leaves room for at
    // least three even if the first comes a few frames late.
    for (int f = 0; f < 66; ++f) {
        size_t before = cw.Player()->collectedFood.size();
        cw.w.Step();
        if (cw.Player()->collectedFood.size() > before) taken.push_back(cw.w.scene().time.time);
    }
    ASSERT_GE(taken.size(), 3u);
    // The tolerance is two and a half frames, about 0.04 seconds, as pickups can only fall on
    // whole steps.
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_NEAR(taken[i] - taken[i - 1], 0.3, 2.5 / 60);
    for (auto& f : cw.Player()->collectedFood) EXPECT_EQ(f->foodName, "Burger");
}

TEST(FoodTest, OfTwoCarriersArrivingTogetherOnlyOneTakesTheDish) {
    CounterWorld cw;
    cw.w.Step();
    // The waiter's table ordered this very dish, so it would take it too.
    cw.TheTable()->orderedFoodName = "Burger";
    cw.TheTable()->isCustomerSit = true;
    cw.WaiterCarrier()->_table = cw.TheTable();
    Food* dish = cw.InSlot(0)[0];
    cw.PlayerTo(0);
    cw.PlaceOnFloor("Waiter", cw.SpawnPoint(0));
    cw.w.Step(2);
    ASSERT_FALSE(dish->canPickUp);
    bool byPlayer = cw.Player()->collectedFood.size() == 1 && cw.Player()->collectedFood[0].Get() == dish;
    bool byWaiter = cw.WaiterCarrier()->collectedFood.Get() == dish;
    // Comparing the two flags for inequality fails both when the two carriers hold the dish and
    // when neither does. Which of them wins is left open.
    EXPECT_NE(byPlayer, byWaiter);
    EXPECT_EQ(dish->gameObject().Parent(), byPlayer ? cw.w.Object("Player") : cw.w.Object("Waiter"));
    if (byPlayer) {
        EXPECT_EQ(cw.WaiterCarrier()->collectedFood.Get(), nullptr);
    } else {
        EXPECT_TRUE(cw.Player()->collectedFood.empty());
    }
}

TEST(FoodTest, CarriedOrPlacedDishIsNeverTakenAgain) {
    CounterWorld cw;
    cw.w.Step();
    cw.TheTable()->orderedFoodName = "Burger";
    cw.TheTable()->isCustomerSit = true;
    cw.WaiterCarrier()->_table = cw.TheTable();
    cw.PlayerTo(0);
    ASSERT_TRUE(cw.TakeUntil(1));
    Food* dish = cw.Player()->collectedFood[0].Get();
    cw.PlayerAway();

    // A waiter walking into the carried dish gets nothing.
    cw.PlaceOnFloor("Waiter", dish->transform().Position());
    cw.w.Step(3);
    EXPECT_EQ(cw.WaiterCarrier()->collectedFood.Get(), nullptr);
    // Lets the dish finish its jump, so that it is served from rest; serving in mid-jump has its
    // own test.
    cw.w.StepSeconds(0.5);

    dish->PayCash(cw.w.Object("Table/Top"));
    cw.w.Step();
    ASSERT_TRUE(dish->IsPlaced());
    // With the collider still on, a refused pickup below can't be put down to a disabled collider.
    EXPECT_TRUE(dish->GetComponent<eng::BoxCollider>()->enabled);
    // A pickup by the player adds a vibration record, so an unchanged count shows that none was
    // even started.
    size_t buzzes = cw.w.engine->GetHaptics().Records().size();
    // Neither carrier takes it off the table.
    cw.PlaceOnFloor("Waiter", cw.TableTop());
    cw.PlaceOnFloor("Player", cw.TableTop());
    cw.w.StepSeconds(0.5);
    EXPECT_EQ(dish->gameObject().Parent(), nullptr);
    ExpectNear(dish->transform().Position(), cw.TableTop());
    EXPECT_TRUE(cw.Player()->collectedFood.size() == 1 && cw.Player()->collectedFood[0].Get() == dish)
        << "only the server removes a served dish from the stack";
    EXPECT_EQ(cw.WaiterCarrier()->collectedFood.Get(), nullptr);
    EXPECT_EQ(cw.w.engine->GetHaptics().Records().size(), buzzes);
}

TEST(FoodTest, PlacingTheTopOfThreeLowersOnlyTheAnchor) {
    CounterWorld cw;
    cw.w.Step();
    cw.PlayerTo(0);
    ASSERT_TRUE(cw.TakeUntil(3));
    cw.PlayerAway();
    // The third dish may have only just been taken; half a second lets it land before positions
    // are recorded.
    cw.w.StepSeconds(0.5);
    // A reference to the live list. PayCash leaves the list alone, so the indexes below still name
    // the same dishes after the top one is served.
    auto& stack = cw.Player()->collectedFood;
    Food* top = stack[2].Get();
    eng::Vec3 below[2] = {stack[0]->transform().Position(), stack[1]->transform().Position()};
    float anchorY = cw.Anchor()->transform.Position().y;
    eng::Quat turned = top->transform().Rotation();

    top->PayCash(cw.w.Object("Table/Top"));
    // No step is run between the call and these checks, so PayCash must detach and move the dish
    // immediately.
    EXPECT_EQ(top->gameObject().Parent(), nullptr);
    EXPECT_EQ(top->targetPoint.Get(), cw.w.Object("Table/Top"));
    ExpectNear(top->transform().Position(), cw.TableTop());
    EXPECT_NEAR(std::fabs(eng::Dot(top->transform().Rotation(), turned)), 1.0f, 1e-6f);
    EXPECT_NEAR(cw.Anchor()->transform.Position().y, anchorY - Food::stackStep, 1e-5f);
    ExpectNear(stack[0]->transform().Position(), below[0]);
    ExpectNear(stack[1]->transform().Position(), below[1]);

    // Lowering a dish drops it one step and nothing else.
    stack[1]->DownYPose();
    ExpectNear(stack[1]->transform().Position(), below[1] - eng::Vec3{0, Food::stackStep, 0});
    ExpectNear(stack[0]->transform().Position(), below[0]);
}

TEST(FoodTest, DishPlacedMidJumpStaysWhereItWasPutAndItsSlotRefillsOnce) {
    CounterWorld cw;
    cw.w.Step();
    eng::Vec3 anchorLocal = cw.Anchor()->transform.LocalPosition();
    cw.PlayerTo(0);
    ASSERT_TRUE(cw.TakeUntil(1));
    Food* dish = cw.Player()->collectedFood[0].Get();
    cw.PlayerAway();
    cw.w.Step(3);
    ASSERT_TRUE(dish->IsJumping());

    dish->PayCash(cw.w.Object("Table/Top"));
    EXPECT_FALSE(dish->IsJumping());
    // Longer than the rest of the jump, so a leftover animation would have time to pull the dish
    // off the table.
    cw.w.StepSeconds(1);
    ExpectNear(dish->transform().Position(), cw.TableTop());
    EXPECT_EQ(dish->gameObject().Parent(), nullptr);
    // The anchor went up for the dish and down as it left.
    ExpectNear(cw.Anchor()->transform.LocalPosition(), anchorLocal);
    // Cutting the jump short must neither lose the refill nor cause a second one.
    EXPECT_EQ(cw.InSlot(0).size(), 1u);
}

TEST(FoodTest, DishLoweredMidJumpSettlesOnTheLoweredAnchor) {
    CounterWorld cw;
    cw.w.Step();
    eng::Vec3 anchorLocal = cw.Anchor()->transform.LocalPosition();
    cw.PlayerTo(0);
    ASSERT_TRUE(cw.TakeUntil(1));
    cw.PlayerAway();
    cw.w.StepSeconds(0.5);
    cw.PlayerTo(1);
    ASSERT_TRUE(cw.TakeUntil(2));
    cw.PlayerAway();
    Food* bottom = cw.Player()->collectedFood[0].Get();
    Food* jumping = cw.Player()->collectedFood[1].Get();
    ASSERT_TRUE(jumping->IsJumping());

    // The bottom dish is served (as the player does it) while the one above is in the air.
    bottom->PayCash(cw.w.Object("Table/Top"));
    // PayCash has just taken the anchor from 2 steps to 1. The dish in the air was due to land at
    // 1 step, so lowering it ends the jump and puts it at 0, the anchor's original height, without
    // moving the anchor again.
    jumping->DownYPose();
    EXPECT_FALSE(jumping->IsJumping());
    ExpectNear(jumping->transform().LocalPosition(), anchorLocal);
    ExpectNear(cw.Anchor()->transform.LocalPosition(), anchorLocal + eng::Vec3{0, Food::stackStep, 0});
    cw.w.StepSeconds(1);
    // Checked again after a second to show that the ended jump doesn't carry the dish back up to
    // its old target.
    ExpectNear(jumping->transform().LocalPosition(), anchorLocal);
    EXPECT_EQ(cw.InSlot(1).size(), 1u);
    EXPECT_EQ(cw.InSlot(0).size(), 1u);
}

}  // namespace
}  // namespace dining_test
