/*
 * Checks the money total kept by GameManager: a change made through its methods has to reach the
 * HUD label and the store under the money key as well as the field. The tests load the economy
 * fixture, change the total by method calls, by the keys M, P and R, or by walking the player onto
 * an object, and compare those readings. Some write collectedMoney directly to set a starting
 * total, and look at label and store only after a later operation. Order matters around R, because
 * the reloaded scene takes its total and progress from what the store holds at that moment.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace {

using game::BuyPoint;
using game::GameManager;
using testing_support::Fixture;
using testing_support::SaveFile;
using testing_support::TestWorld;
namespace keys = game::keys;
namespace names = game::names;

const std::string kScene = Fixture("fixtures/economy.json");

// Searches the scene on each call, so a test that reloads with R gets the new scene's ledger by
// calling this again instead of keeping a pointer.
GameManager* Ledger(TestWorld& w) { return w.scene().FindFirst<GameManager>(); }
std::string Shown(TestWorld& w) { return w.Get<eng::UiText>("HUD/MoneyLabel")->Text(); }
std::string Money(int amount) { return std::string(names::MoneyPrefix) + std::to_string(amount); }
eng::KeyValueStore& Store(TestWorld& w) { return w.engine->Store(); }
// Returns null once the object is gone, so a test can assert that a buy point still exists before
// reading its amount.
BuyPoint* Bp(TestWorld& w, const char* id) {
    eng::GameObject* o = w.ById(id);
    return o ? o->GetComponent<BuyPoint>() : nullptr;
}

// Pays the area buy point (30) in full from the ledger.
void BuyArea(TestWorld& w) {
    // The ledger must hold at least 30 here; both 100-money callers and their later sums rely on
    // 70 being left. A failed ASSERT inside this helper returns only from the helper, so the
    // calling test would carry on.
    Bp(w, "bp-area")->StartSpend();
    w.StepSeconds(0.6);
    ASSERT_EQ(w.ById("bp-area"), nullptr) << "the area buy point should be paid and gone";
}

void WalkOnto(TestWorld& w, const char* id) {
    // Moving the transform alone does nothing to the total; the steps after it let the scene
    // notice the contact. The id must name an existing object, since the lookup is dereferenced
    // unchecked.
    w.ById("player")->transform.SetPosition(w.ById(id)->transform.Position());
    w.Step(3);
}

TEST(MoneyLedger, EmptyStoreStartsAtZeroShowsItAndWritesNothing) {
    TestWorld w(kScene);
    w.Step(10);
    EXPECT_EQ(Ledger(w)->collectedMoney, 0);
    EXPECT_EQ(Shown(w), Money(0));
    EXPECT_FALSE(Store(w).HasKey(keys::MoneyKey));
    EXPECT_FALSE(Store(w).HasPendingChanges());
}

TEST(MoneyLedger, StoredTotalIsShownAndNothingIsWrittenUntilTheFirstChange) {
    SaveFile save("ledger-730");
    save.Seed([](eng::KeyValueStore& s) { s.SetInt(keys::MoneyKey, 730); });
    TestWorld w(kScene, save.Path());
    w.Step(10);
    EXPECT_EQ(Ledger(w)->collectedMoney, 730);
    EXPECT_EQ(Shown(w), Money(730));
    EXPECT_FALSE(Store(w).HasPendingChanges()) << "restoring the total must not write it back";

    // 730 - 1 = 729. This first real change is what marks the store as having something to write.
    Ledger(w)->LessMoney();
    EXPECT_TRUE(Store(w).HasPendingChanges());
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), 729);
    EXPECT_EQ(Shown(w), Money(729));
}

TEST(MoneyLedger, GoingNegativeIsShownAndStoredAndBuyPointsThenTakeNothing) {
    TestWorld w(kScene);
    w.Step();
    GameManager* g = Ledger(w);
    // Set directly, so only the following call shows and stores: 20 - 50 = -30, with no floor at
    // zero.
    g->collectedMoney = 20;
    g->LessMoneyInBunch(50);
    EXPECT_EQ(g->collectedMoney, -30);
    EXPECT_EQ(Shown(w), Money(-30));
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), -30);

    WalkOnto(w, "bp-area");
    // BuyArea sees the whole 30 paid within 0.6 seconds, so half a second would show a clear drop
    // if a negative total could still pay.
    w.StepSeconds(0.5);
    EXPECT_EQ(Bp(w, "bp-area")->purchaseAmount, 30);
    EXPECT_EQ(g->collectedMoney, -30);
    EXPECT_EQ(testing_support::Plays(*w.engine, names::SpendSound), 0);
}

TEST(MoneyLedger, OperationsChangeShowAndStore) {
    // Each row gives a starting total, one operation and the expected result. The row taking
    // INT_MIN from 0 would need 2147483648, one more than INT_MAX, so it checks that the
    // subtraction does not simply negate its argument in int.
    struct Case {
        const char* name;
        int start;
        std::function<void(GameManager&)> op;
        int expected;
    } cases[] = {
        {"AddMoney", 10, [](GameManager& g) { g.AddMoney(32); }, 42},
        {"LessMoney", 10, [](GameManager& g) { g.LessMoney(); }, 9},
        {"LessMoneyInBunch", 10, [](GameManager& g) { g.LessMoneyInBunch(4); }, 6},
        // The total holds at the ends of its range instead of wrapping round.
        {"AddMoney past the top", INT_MAX - 5, [](GameManager& g) { g.AddMoney(50000); }, INT_MAX},
        {"LessMoney at the bottom", INT_MIN, [](GameManager& g) { g.LessMoney(); }, INT_MIN},
        {"LessMoneyInBunch of the lowest amount", 0, [](GameManager& g) { g.LessMoneyInBunch(INT_MIN); }, INT_MAX},
        {"LessMoneyInBunch past the bottom", INT_MIN + 3, [](GameManager& g) { g.LessMoneyInBunch(10); }, INT_MIN},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per row keeps the total and store of one case out of the next.
        TestWorld w(kScene);
        w.Step();
        GameManager* g = Ledger(w);
        g->collectedMoney = c.start;
        c.op(*g);
        EXPECT_EQ(g->collectedMoney, c.expected);
        EXPECT_EQ(Shown(w), Money(c.expected));
        EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), c.expected);
    }
}

TEST(MoneyLedger, KeyMAddsFiftyThousandAndSaturatesNearTheTop) {
    TestWorld w(kScene);
    w.Step();
    Ledger(w)->AddMoney(7);
    w.Key('m');
    w.Step();
    EXPECT_EQ(Ledger(w)->collectedMoney, 50007);
    EXPECT_EQ(Shown(w), Money(50007));
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), 50007);

    // The store still holds 50007 after this direct write. Only 100 of the 50000 fits, so the key
    // press must both stop at INT_MAX and store it.
    Ledger(w)->collectedMoney = INT_MAX - 100;
    w.Key('m');
    w.Step();
    EXPECT_EQ(Ledger(w)->collectedMoney, INT_MAX);
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), INT_MAX);
    w.Key('m');
    w.Step();
    EXPECT_EQ(Ledger(w)->collectedMoney, INT_MAX) << "pressing again stays at the top, never wraps negative";
}

TEST(MoneyLedger, KeyPWipesTheStoreButNotTheGameAndTheNextNoteStoresAgain) {
    TestWorld w(kScene);
    w.Step();
    Ledger(w)->AddMoney(40);
    Bp(w, "bp-t1")->StartSpend();
    w.StepSeconds(0.2);  // a few ticks write the buy point's remaining amount too
    // Spending has to stop before the wipe, or another tick would write to the store again and it
    // would not be empty.
    Bp(w, "bp-t1")->StopSpend();
    ASSERT_FALSE(Store(w).Entries().empty());
    // How much was paid depends on the ticks, so the later checks work from the total read here.
    // With 35 left, for example, 5 were paid and the buy point should still ask 30 - 5 = 25.
    int total = Ledger(w)->collectedMoney;
    ASSERT_LT(total, 40);

    w.Key('p');
    w.Step();
    EXPECT_TRUE(Store(w).Entries().empty());
    EXPECT_EQ(Shown(w), Money(total)) << "the HUD keeps showing the total";
    EXPECT_EQ(Bp(w, "bp-t1")->purchaseAmount, 30 - (40 - total)) << "nothing in memory is reset";

    WalkOnto(w, "note");
    // A note is worth 2 in this fixture, added to the total in memory and not to the wiped store's
    // zero.
    EXPECT_EQ(Ledger(w)->collectedMoney, total + 2);
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), total + 2);
    EXPECT_EQ(Store(w).Entries().size(), 1u) << "only the money key is written again";
}

TEST(MoneyLedger, KeyRReloadsWithTheTotalAndProgressAndEverythingElseFresh) {
    TestWorld w(kScene);
    w.Step();
    Ledger(w)->AddMoney(100);
    BuyArea(w);
    WalkOnto(w, "note");
    ASSERT_EQ(w.ById("note"), nullptr) << "the note was collected";
    // 100 added, 30 paid for the area and 2 from the note make 72.
    ASSERT_EQ(Ledger(w)->collectedMoney, 72);

    w.Key('r');
    w.Step();
    ASSERT_EQ(w.engine->ReloadCount(), 1);
    // The reload is already counted; this step runs the new scene so that its objects take up the
    // saved values. The paid buy point is checked only after one more step.
    w.Step();
    EXPECT_EQ(Ledger(w)->collectedMoney, 72);
    EXPECT_EQ(Shown(w), Money(72));
    EXPECT_TRUE(w.ById("area")->ActiveSelf()) << "the paid area stays unlocked";
    w.Step();
    EXPECT_EQ(w.ById("bp-area"), nullptr);
    EXPECT_NE(w.ById("note"), nullptr) << "a note not saved comes back with the fresh scene";
    EXPECT_EQ(w.ById("player")->transform.Position().z, -10.0f) << "the player starts where the scene puts it";
}

TEST(MoneyLedger, WipeThenReloadStartsAFreshGame) {
    TestWorld w(kScene);
    w.Step();
    Ledger(w)->AddMoney(100);
    BuyArea(w);
    // Wiping leaves the 70 in memory alone, so the reload that follows must read the empty store
    // and must not save the old total on its way out.
    w.Key('p');
    w.Step();
    w.Key('r');
    w.Step();
    w.Step(2);
    EXPECT_EQ(Ledger(w)->collectedMoney, 0);
    EXPECT_EQ(Shown(w), Money(0));
    EXPECT_FALSE(w.ById("area")->ActiveSelf());
    ASSERT_NE(Bp(w, "bp-area"), nullptr);
    EXPECT_EQ(Bp(w, "bp-area")->purchaseAmount, 30);
}

TEST(MoneyLedger, WipeAndBonusInOneFrameKeepOnlyTheRaisedTotal) {
    TestWorld w(kScene);
    w.Step();
    Ledger(w)->AddMoney(100);
    BuyArea(w);
    int before = Ledger(w)->collectedMoney;
    // Both keys arrive in the same step. The wipe has to take effect before the bonus is stored,
    // which leaves one entry: 70 + 50000 = 50070.
    w.Key('p');
    w.Key('m');
    w.Step();
    EXPECT_EQ(Store(w).Entries().size(), 1u);
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), before + 50000);
    w.Key('r');
    w.Step(3);
    EXPECT_EQ(Ledger(w)->collectedMoney, before + 50000);
    EXPECT_FALSE(w.ById("area")->ActiveSelf()) << "the paid mark went with the wipe";
}

}  // namespace

namespace {

// A ledger set to start afresh on a wipe holds and shows what the wiped store holds, at once;
// the next note stores the total again from there.
TEST(MoneyLedger, AWipeThatClearsTheTotalShowsTheClearedTotalAtOnce) {
    TestWorld w(kScene);
    // Set before the first step, so the ledger has the setting from its first frame.
    Ledger(w)->wipeClearsTotal = true;
    w.Step();
    Ledger(w)->AddMoney(40);
    ASSERT_EQ(Shown(w), Money(40));
    w.Key('p');
    w.Step();
    EXPECT_TRUE(Store(w).Entries().empty()) << "nothing written back by the wipe";
    EXPECT_EQ(Ledger(w)->collectedMoney, 0);
    EXPECT_EQ(Shown(w), Money(0));
    // Counting restarts from the cleared total, so the note gives 0 + 2 and not 40 + 2.
    WalkOnto(w, "note");
    EXPECT_EQ(Ledger(w)->collectedMoney, 2);
    EXPECT_EQ(Store(w).GetInt(keys::MoneyKey, 0), 2);
    EXPECT_EQ(Shown(w), Money(2));
}

}  // namespace
