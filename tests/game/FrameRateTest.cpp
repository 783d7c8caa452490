// The game's key cases at frame times that hold several physics steps (0.02 s each) per frame:
// every other game test steps at 1/60 s, where a frame never holds two.
#include <string>

#include <gtest/gtest.h>

#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerManager.h"
#include "staff/Waiter.h"
#include "support/TestWorld.h"

namespace {

using testing_support::Source;
using testing_support::TestWorld;

// The player stands on the counter's Burger slot from the start: each dish it takes lands on
// its stack and the slot refills, so it keeps taking one every jump (0.3 s). A dish made inside
// a physics step and touched by the next step of the same frame must know its counter by then.
class CounterSlotTest : public ::testing::TestWithParam<int> {};

TEST_P(CounterSlotTest, TheSlotKeepsRefillingWhileThePlayerStandsOnIt) {
    TestWorld w(testing_support::Fixture("fixtures/counter_slot.json"), ":memory:", 1, "", 1.0f / GetParam());
    w.StepSeconds(1.5);
    auto* player = w.Get<game::PlayerManager>("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_GE(player->collectedFood.size(), 4u) << "dishes taken in 1.5 s at " << GetParam() << " frames a second";
    for (auto& dish : player->collectedFood) {
        ASSERT_TRUE(dish);
        EXPECT_EQ(dish->foodName, "Burger");
        EXPECT_EQ(dish->foodSpawner.Get(), w.Get<game::FoodSpawner>("Counter")) << "taken before its set-up";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CounterSlotTest, ::testing::Values(60, 55, 50, 40, 30),
                         [](const auto& tc) { return std::to_string(tc.param) + "fps"; });

// One case of play on a small fixture, stepped at the frame time given.
struct Case {
    const char* name;
    void (*run)(float frameTime);
};

TestWorld Diner(float frameTime) {
    return TestWorld(Source("tests/staff/fixtures/diner.json"), ":memory:", 1, "", frameTime);
}

void Seat(TestWorld& w, const std::string& table, const std::string& order) {
    auto* t = w.ById(table)->GetComponent<game::Table>();
    eng::GameObject* guest = eng::Instantiate(w.scene(), eng::Prefab{"Customer"}, {0, 0, -7}, eng::Quat::Identity());
    t->_Customer = guest->GetComponent<game::Customer>();
    t->isFull = true;
    t->isCustomerSit = true;
    t->isFoodDelivered = false;
    t->orderedFoodName = order;
}

// The player takes a Burger at the counter and walks into the table that ordered it.
void Serve(float frameTime) {
    TestWorld w = Diner(frameTime);
    w.Step();
    Seat(w, "T1", "Burger");
    auto* player = w.ById("player")->GetComponent<game::PlayerManager>();
    w.ById("player")->transform.SetPosition(w.ById("take0")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return player->collectedFood.size() == 1 && !player->collectedFood[0]->IsJumping(); }, 2));
    w.ById("player")->transform.SetPosition(w.ById("T1")->transform.Position());
    auto* table = w.ById("T1")->GetComponent<game::Table>();
    ASSERT_TRUE(w.StepUntil([&] { return table->isFoodDelivered; }, 2));
    EXPECT_TRUE(player->collectedFood.empty());
    EXPECT_TRUE(w.StepUntil([&] { return table->_Customer->IsEating(); }, 1)) << "the dish put down feeds the customer";
}

// A hired waiter fetches the ordered dish and serves it.
void WaiterServes(float frameTime) {
    TestWorld w = Diner(frameTime);
    w.Step();
    Seat(w, "T2", "Fries");
    eng::GameObject* o = eng::Instantiate(w.scene(), eng::Prefab{"Waiter"}, {0, 0, -6}, eng::Quat::Identity(), w.ById("room"));
    o->GetComponent<game::Waiter>()->_FoodSpawner = w.ById("counter")->GetComponent<game::FoodSpawner>();
    auto* table = w.ById("T2")->GetComponent<game::Table>();
    ASSERT_TRUE(w.StepUntil([&] { return table->isFoodDelivered; }, 20));
    EXPECT_TRUE(w.StepUntil([&] { return table->_Customer->IsEating(); }, 1));
    EXPECT_EQ(o->GetComponent<game::Waiter>()->collectedFood.Get(), nullptr);
}

TestWorld Shop(float frameTime) {
    return TestWorld(Source("tests/economy/fixtures/economy.json"), ":memory:", 1, "", frameTime);
}

// The player walks over a note: 2 more money.
void Collect(float frameTime) {
    TestWorld w = Shop(frameTime);
    w.Step();
    auto* ledger = w.scene().FindFirst<game::GameManager>();
    int before = ledger->collectedMoney;
    w.ById("player")->transform.SetPosition(w.ById("note")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return ledger->collectedMoney == before + 2; }, 1));
    w.StepSeconds(1);
    EXPECT_EQ(ledger->collectedMoney, before + 2) << "one note counts once";
}

// Standing on a buy point drains the total into its price until it is paid.
void Buy(float frameTime) {
    TestWorld w = Shop(frameTime);
    w.Step();
    auto* ledger = w.scene().FindFirst<game::GameManager>();
    auto* bp = w.ById("bp-t1")->GetComponent<game::BuyPoint>();
    int price = bp->purchaseAmount;
    ASSERT_GT(price, 0);
    ledger->collectedMoney = price + 7;
    w.ById("player")->transform.SetPosition(w.ById("bp-t1")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return !w.ById("bp-t1") || w.ById("bp-t1")->IsBeingDestroyed(); }, 20));
    EXPECT_EQ(ledger->collectedMoney, 7) << "exactly the price was taken";
    EXPECT_TRUE(w.ById("t1")->ActiveInHierarchy()) << "the table it guarded is shown";
}

const Case kCases[] = {{"Serve", Serve}, {"WaiterServes", WaiterServes}, {"Collect", Collect}, {"Buy", Buy}};

class KeyCaseTest : public ::testing::TestWithParam<std::tuple<Case, int>> {};

TEST_P(KeyCaseTest, PlaysTheSameAtEveryFrameRate) {
    auto [c, fps] = GetParam();
    c.run(1.0f / static_cast<float>(fps));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, KeyCaseTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(60, 30, 20)),
                         [](const auto& tc) {
                             return std::string(std::get<0>(tc.param).name) + "_" +
                                    std::to_string(std::get<1>(tc.param)) + "fps";
                         });

}  // namespace
