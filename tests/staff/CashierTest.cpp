/*
 * Checks how hired cashiers are paid for, which piles they pick up and how the notes reach the
 * ledger and the save. A test builds a CashierRoom, which loads the fixture scene and runs one
 * frame, then hires through the spot or restores earlier hires from a seeded save. Piles are
 * dropped at a table's chair, and the world is stepped until the references to them go empty.
 * Results are read from the ledger, the key-value store and the cashiers themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dining/CashBatch.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "player/PlayerManager.h"
#include "staff/Cashier.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace {

using game::Cashier;
using game::CashBatch;
using testing_support::Fixture;
using testing_support::SaveFile;
using testing_support::TestWorld;
namespace keys = game::keys;

const std::string kScene = Fixture("fixtures/cashier.json");

// The diner's room with a cashier-hiring spot (serial 5, first hire 30, then +20, at most 2)
// in a corner object of its own, and a second room with one table of its own beside it.
struct CashierRoom {
    // The first frame runs here, so a save must be seeded before the room is built for its values
    // to be in place at start.
    explicit CashierRoom(const std::string& save = ":memory:") : w(kScene, save) { w.Step(); }

    game::WaiterSpawner& Spot() { return *w.ById("spot")->GetComponent<game::WaiterSpawner>(); }
    game::GameManager& Ledger() { return *w.scene().FindFirst<game::GameManager>(); }
    std::vector<Cashier*> Cashiers() { return w.All<Cashier>(); }

    /// A pile as a leaving customer drops it: at the table's chair, at the top of the scene.
    CashBatch& LeavePile(const std::string& table) {
        game::Table& t = *w.ById(table)->GetComponent<game::Table>();
        eng::Vec3 chair = t.chairTransform->transform.Position();
        eng::GameObject* made = eng::Instantiate(w.scene(), eng::Prefab{"Money"}, {chair.x, 0.5f, chair.z},
                                                 eng::Quat::Identity(), nullptr);
        // LeaveAt decides which pile holds the notes, so callers follow the pile it returns and
        // not the object made here.
        return *CashBatch::LeaveAt(t.pile, made->GetComponent<CashBatch>());
    }

    TestWorld w;
};

TEST(Cashier, WalksToThePilesOfItsRoomAndPutsTheirNotesIntoTheMoney) {
    CashierRoom r;
    r.Ledger().collectedMoney = 30;
    // The hire costs exactly the 30 in the ledger. The balance drops to 0, so the later 16 can
    // come from notes alone: 2 piles x 4 notes x 2.
    r.Spot().SpawnWaiter();
    r.w.Step();
    ASSERT_EQ(r.Cashiers().size(), 1u);
    EXPECT_EQ(r.Ledger().collectedMoney, 0);

    // Weak references, because a pile is gone once picked up: they turn false then, where a plain
    // pointer would dangle.
    eng::Ref<CashBatch> near(&r.LeavePile("T1"));
    eng::Ref<CashBatch> far(&r.LeavePile("T3"));
    eng::Ref<CashBatch> other(&r.LeavePile("T9"));
    ASSERT_TRUE(r.w.StepUntil([&] { return !near && !far; }, 30)) << "both piles of its room picked up";
    EXPECT_EQ(r.Ledger().collectedMoney, 16) << "four notes of 2 in each";
    EXPECT_EQ(r.w.engine->Store().GetInt(keys::MoneyKey, -1), 16);
    EXPECT_EQ(r.Cashiers()[0]->collectedMoney, 16);
    // Time enough to walk home, and also to take the third pile if the cashier wrongly went for
    // it.
    r.w.StepSeconds(10);
    ASSERT_TRUE(other) << "the other room's pile is not its";
    // Worth counts notes, not money: 4 notes, though they would add 8 to the ledger.
    EXPECT_EQ(other->Worth(), 4);
    eng::Vec3 home = r.w.ById("spot-spawn")->transform.Position();
    eng::Vec3 at = r.Cashiers()[0]->transform().Position();
    EXPECT_LT((at - home).SqrLength(), 1.0f) << "with nothing to pick up it waits where it was hired";
}

TEST(Cashier, HiresStopAtTheCapAndThePriceComesFromTheScene) {
    CashierRoom r;
    r.Ledger().collectedMoney = 1000;
    // The first two calls cost 30 and 50. The third meets the cap of 2, so it neither charges nor
    // raises the price, which stays at 30 + 20 + 20 = 70.
    for (int i = 0; i < 3; ++i) r.Spot().SpawnWaiter();
    r.w.Step();
    EXPECT_EQ(r.Cashiers().size(), 2u);
    EXPECT_EQ(r.Ledger().collectedMoney, 1000 - 30 - 50);
    EXPECT_EQ(r.w.engine->Store().GetInt(keys::PerSpot(5, keys::WaitersHiredSuffix), -1), 2);
    EXPECT_EQ(r.w.engine->Store().GetInt(keys::PerSpot(5, keys::WaiterPriceSuffix), -1), 70);
    EXPECT_TRUE(r.Spot().AtCap());
}

TEST(Cashier, HiredCashiersComeBackAtStartUnderTheRoomAndWork) {
    SaveFile save("cashiers-hired");
    save.Seed([](eng::KeyValueStore& s) {
        s.SetInt(keys::PerSpot(5, keys::WaitersHiredSuffix), 2);
        s.SetInt(keys::PerSpot(5, keys::WaiterPriceSuffix), 70);
    });
    CashierRoom r(save.Path());
    EXPECT_EQ(r.Spot().WaiterPrice(), 70);
    r.w.StepSeconds(1.2);
    ASSERT_EQ(r.Cashiers().size(), 2u);
    for (Cashier* c : r.Cashiers()) EXPECT_EQ(c->gameObject().Parent(), r.w.ById("spot")->Parent());
    // A note is worth what the player gets for one.
    r.w.scene().FindFirst<game::PlayerManager>()->noteValue = 3;
    eng::Ref<CashBatch> pile(&r.LeavePile("T2"));
    ASSERT_TRUE(r.w.StepUntil([&] { return !pile; }, 30));
    // 4 notes x 3 = 12. The total also shows that bringing back the two cashiers took nothing from
    // the ledger.
    EXPECT_EQ(r.Ledger().collectedMoney, 12);
}

}  // namespace
