#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/WaiterSpawner.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "player/PlayerManager.h"
#include "staff/Cashier.h"
#include "staff/Waiter.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::TestWorld;

// The shipped restaurant with everything unlocked and two waiters hired at each spot, left to
// run on its own for a few minutes while the player stands still: the waiters do all the serving.
TEST(WaiterService, MinutesOfServiceOnTheShippedSceneStayConsistent) {
    auto started = std::chrono::steady_clock::now();
    TestWorld w(testing_support::Source("scenes/default.json"), ":memory:", 7);
    // Paid marks for every listed buy point, as an earlier play would have left them.
    testing_support::MarkEverythingPaid(w.engine->Store());
    w.engine->LoadScene();
    w.Step(2);
    ASSERT_EQ(w.All<game::WaiterSpawner>().size(), 4u) << "both rooms' hiring spots, waiters' and cashiers', are open";
    w.Key('m');
    w.Step();
    for (int hire = 0; hire < 2; ++hire) {
        w.Key('s');
        w.Step();
    }
    ASSERT_EQ(w.All<game::Waiter>().size(), 4u);

    std::map<uint64_t, int> dishesPerCustomer;  // customer -> dishes placed at its table
    std::set<uint64_t> placed;                  // dishes already counted
    std::set<uint64_t> leftCustomers;           // customers that finished and walked off
    std::set<uint64_t> piles;
    int tipNotes = 0;  // the shipped customers tip when served soon after sitting down
    int unseatedDeliveries = 0;
    const int frames = 4 * 60 * 60;
    for (int f = 0; f < frames; ++f) {
        w.Step();
        for (game::Food* dish : w.All<game::Food>()) {
            if (!dish->IsPlaced() || !placed.insert(testing_support::ObjectId(*dish)).second) continue;
            for (game::Table* t : w.All<game::Table>()) {
                eng::GameObject* top = t->tableTopTramsform.Get();
                if (!top || (top->transform.Position() - dish->transform().Position()).SqrLength() > 1e-6f) continue;
                if (game::Customer* c = t->_Customer.Get()) ++dishesPerCustomer[testing_support::ObjectId(*c)];
                else ++unseatedDeliveries;
            }
        }
        for (game::Customer* c : w.All<game::Customer>())
            if (c->HasLeft() && leftCustomers.insert(testing_support::ObjectId(*c)).second && c->Tips()) tipNotes += c->tipNotes;
        for (game::CashBatch* pile : w.All<game::CashBatch>()) piles.insert(testing_support::ObjectId(*pile));
    }

    int served = 0;
    for (auto& [customer, dishes] : dishesPerCustomer) {
        EXPECT_EQ(dishes, 1) << "a customer got more than one dish for one order";
        served += dishes;
    }
    EXPECT_EQ(unseatedDeliveries, 0);
    EXPECT_GE(served, 50) << "the waiters kept the restaurant going";
    EXPECT_GE(leftCustomers.size(), 20u);
    // The shipped scene merges a table's piles: one pile's worth per customer who finished eating,
    // in at most one pile per table.
    int worthLying = 0, pilesLying = 0;
    for (game::CashBatch* pile : w.All<game::CashBatch>()) {
        worthLying += pile->Worth();
        ++pilesLying;
    }
    // The cashiers pick notes up as they lie: what they brought in counts with what still lies.
    int notesPicked = 0;
    for (game::Cashier* c : w.All<game::Cashier>()) notesPicked += c->collectedMoney / game::PlayerManager::kNoteValue;
    EXPECT_GT(notesPicked, 0);
    EXPECT_EQ(worthLying + notesPicked, 4 * static_cast<int>(leftCustomers.size()) + tipNotes) << "no money lost in merging";
    EXPECT_LE(pilesLying, static_cast<int>(w.All<game::Table>().size()));
    EXPECT_LE(piles.size(), leftCustomers.size());
    for (game::Customer* c : w.All<game::Customer>())
        if (c->HasStarted()) {
            EXPECT_NE(c->table.Get(), nullptr) << c->gameObject().Path() << " has no table";
        }

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ measured ] %d frames (%.0f s of game time) in %.1f s of wall time; %d dishes served\n", frames,
                frames / 60.0, wall, served);
}

}  // namespace
