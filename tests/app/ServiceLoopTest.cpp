/*
 * Plays a recorded session through the shipped scene and looks at the world after every frame for
 * signs that the service works: arrivals, orders, meals, carried stacks, piles of notes and money.
 * The loop mostly gathers flags, counts and maxima, and stops doing so once the scene has
 * reloaded. The checks after it judge what was gathered, then compare the reloaded scene and the
 * store with the last total seen before the reload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "engine/input/ReplaySource.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "presentation/CanvasUiManager.h"
#include "tests/support/TempPath.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

// The whole service loop on the shipped scene, driven by a recorded replay of real drags.
TEST(ServiceLoopTest, ReplayServesCustomersCollectsNotesAndSurvivesAReload) {
    std::string save = TempPath("service_loop.db");
    // A save left by an earlier run could start the game with money, while the counting below
    // starts from 0.
    std::remove(save.c_str());
    TestWorld w(Source("scenes/default.json"), save);
    auto replay = eng::ReplaySource::FromFile(Fixture("fixtures/service_loop.replay"));
    const float dt = w.engine->Config().frameTime;

    std::vector<double> arrivals;  // game time of each new customer
    // Addresses serve only to tell customers apart and are never followed, so those of customers
    // who have left may stay in the set.
    std::set<const void*> seenCustomers;
    size_t maxStack = 0;
    bool stackRoseByStep = false;
    int notesCollected = 0, moneyChanges = 0, lastMoney = 0;
    bool orderedFromMenu = true, sawEating = false, sawPileOfFour = false;
    int moneyAtReload = -1;

    while (w.Time() < 47.0) {
        // Asks for the events due by the end of the frame about to run, not by its start.
        w.engine->Frame(replay.Poll(w.Time() + dt));
        auto& scene = w.scene();
        // From the reload on nothing more is gathered; otherwise the new scene's customers would
        // count as arrivals. `lastMoney` therefore keeps the total of the last frame before the
        // reload.
        if (w.engine->ReloadCount() > 0) {
            if (moneyAtReload < 0) moneyAtReload = lastMoney;
            continue;
        }
        for (auto* c : scene.FindAll<game::Customer>())
            if (seenCustomers.insert(c).second) arrivals.push_back(w.Time());
        auto* player = scene.FindFirst<game::PlayerManager>();
        // Compares the two lowest places of the stack, and only when neither dish is jumping,
        // since a dish in flight is not yet at its height. The upper one must sit 0.6 above the
        // lower, within 0.001.
        if (player->collectedFood.size() >= 2) {
            auto* a = player->collectedFood[0].Get();
            auto* b = player->collectedFood[1].Get();
            if (a && b && !a->IsJumping() && !b->IsJumping())
                stackRoseByStep |= std::abs(b->transform().Position().y - a->transform().Position().y - 0.6f) < 1e-3f;
        }
        maxStack = std::max(maxStack, player->collectedFood.size());
        for (auto* t : scene.FindAll<game::Table>())
            if (t->isCustomerSit && t->orderedFoodName != "Burger" && t->orderedFoodName != "Fries") orderedFromMenu = false;
        for (auto* c : scene.FindAll<game::Customer>()) sawEating |= c->IsEating();
        for (auto* pile : scene.FindAll<game::CashBatch>()) sawPileOfFour |= pile->gameObject().Children().size() == 4;
        int money = scene.FindFirst<game::GameManager>()->collectedMoney;
        if (money != lastMoney) {
            // Each note adds 2; two notes can be touched in one frame. No buy point is affordable yet.
            EXPECT_GT(money, lastMoney);
            EXPECT_EQ((money - lastMoney) % 2, 0);
            ++moneyChanges;
            // A gain of 4 in one frame counts as two notes.
            notesCollected += (money - lastMoney) / 2;
            lastMoney = money;
        }
    }

    ASSERT_GE(arrivals.size(), 3u);
    // The source sets up in the first frame and sends one customer a second.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrivals[static_cast<size_t>(i)], 1.0 + i + dt, 2 * dt) << i;
    EXPECT_GT(arrivals.size(), 3u) << "a customer who left was replaced";
    EXPECT_TRUE(orderedFromMenu);
    EXPECT_GE(maxStack, 2u) << "the player carried a stack";
    EXPECT_TRUE(stackRoseByStep) << "dishes stack one dish height apart";
    EXPECT_TRUE(sawEating);
    EXPECT_TRUE(sawPileOfFour);
    EXPECT_GE(notesCollected, 4);
    // This also proves that the loop saw the reload, as the value would otherwise still be -1.
    EXPECT_EQ(moneyAtReload, lastMoney);

    // After the reload the total is restored and everything else starts fresh.
    ASSERT_EQ(w.engine->ReloadCount(), 1);
    auto& scene = w.scene();
    EXPECT_EQ(scene.FindFirst<game::GameManager>()->collectedMoney, lastMoney);
    // The default of -1 tells a total that was never saved from a saved 0.
    EXPECT_EQ(w.engine->Store().GetInt(game::keys::MoneyKey, -1), lastMoney);
    auto* label = scene.FindFirst<game::CanvasUiManager>()->collectedMoney.Get();
    EXPECT_EQ(label->Text(), std::string(game::names::MoneyPrefix) + std::to_string(lastMoney));
    EXPECT_TRUE(scene.FindFirst<game::PlayerManager>()->collectedFood.empty());
    EXPECT_LE(scene.FindAll<game::Customer>().size(), 1u) << "only the first newcomer a second after the reload";
    EXPECT_TRUE(scene.FindAll<game::CashBatch>().empty());
}

}  // namespace
