/*
 * Plays the economy fixture to check how a buy point takes money unit by unit, and what happens
 * when the last unit is paid. Spending starts either by moving the player onto the buy point or by
 * calling StartSpend directly, and the checks then compare the remaining price, the ledger, the
 * store, sounds and vibrations. Payment removes the buy point at the end of its frame, so later
 * checks look it up again by id instead of using an old pointer. Restart tests close one world
 * before opening the next on the same save file. The closing tests edit the scene first, to settle
 * which kind of buy point wins and which objects are searched.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/WorldText.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

namespace {

using game::BuyPoint;
using game::GameManager;
using testing_support::Fixture;
using testing_support::Plays;
using testing_support::SaveFile;
using testing_support::TestWorld;
using testing_support::Vibrations;
namespace keys = game::keys;
namespace names = game::names;

const std::string kScene = Fixture("fixtures/economy.json");
// One frame is the most a tick can be seen late, because the tests look at the ledger only between
// steps.
constexpr double kFrame = 1.0 / 60.0;

// Serials the set-up gives the fixture's buy points (their place in its list, from 1).
constexpr int kAreaSerial = 3;
constexpr int kTable1Serial = 1;

struct Shop {
    // The first step is part of construction: it lets the set-up show and number the buy points
    // before a test uses them. Without a path the save stays in memory, so such a shop starts with
    // no stored progress.
    explicit Shop(const std::string& save = ":memory:") : w(kScene, save) { w.Step(); }

    BuyPoint* Bp(const char* id) {
        eng::GameObject* o = w.ById(id);
        // nullptr here usually means that the buy point was paid and removed.
        return o ? o->GetComponent<BuyPoint>() : nullptr;
    }
    GameManager& Ledger() { return *w.scene().FindFirst<GameManager>(); }
    eng::GameObject& Player() { return *w.ById("player"); }
    std::string Label(const char* id) { return w.ById(id)->GetComponentInChildren<eng::WorldText>(true)->Text(); }
    eng::KeyValueStore& Store() { return w.engine->Store(); }
    int Customers() { return static_cast<int>(w.All<game::Customer>().size()); }
    void StandOn(const char* id) {
        // The player is moved at once, and the step after it lets the contact be noticed and
        // spending start.
        Player().transform.SetPosition(w.ById(id)->transform.Position());
        w.Step();
    }
    void StepOff() {
        Player().transform.SetPosition({0, 0, -10});
        w.Step();
    }
    /// Steps until the ledger total changes; the scene time of that frame, or -1 after `limit` s.
    double FirstTickTime(double limit) {
        // The total is read before the first step, so a tick in that very frame counts. A limit of
        // 2 allows 120 frames, and the -1 on running out fails the lower bound that callers check.
        int before = Ledger().collectedMoney;
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            w.Step();
            if (Ledger().collectedMoney != before) return w.scene().time.time;
        }
        return -1;
    }

    TestWorld w;
};

TEST(BuyPoint, StandingOnItSpendsAndSteppingOffStops) {
    Shop s;
    s.Ledger().AddMoney(100);
    s.StandOn("bp-area");
    s.w.StepSeconds(0.2);
    // The designed price is 30, so the amount paid follows from what remains. It is not fixed to a
    // number here, only required to match what the ledger lost.
    int paid = 30 - s.Bp("bp-area")->purchaseAmount;
    EXPECT_GT(paid, 0) << "the player's contact started spending";
    EXPECT_EQ(s.Ledger().collectedMoney, 100 - paid);

    s.StepOff();
    // These are read after StepOff, because its own frame may still contain a tick. From here on
    // nothing may change.
    int left = s.Bp("bp-area")->purchaseAmount;
    int money = s.Ledger().collectedMoney;
    s.w.StepSeconds(0.5);
    EXPECT_EQ(s.Bp("bp-area")->purchaseAmount, left) << "leaving stopped the ticks";
    EXPECT_EQ(s.Ledger().collectedMoney, money);
    EXPECT_EQ(s.Store().GetInt(keys::PerSpot(kAreaSerial, keys::RemainingSuffix), -1), left);
    EXPECT_EQ(s.Label("bp-area"), std::to_string(left));
}

TEST(BuyPoint, LeavingBeforeTheFirstDelaySpendsNothing) {
    Shop s;
    s.Ledger().AddMoney(100);
    s.Bp("bp-area")->StartSpend();
    // Three frames are 0.05 s, half of the 0.1 s that a price of 30 waits before its first tick.
    s.w.Step(3);
    s.Bp("bp-area")->StopSpend();
    s.w.StepSeconds(0.5);
    EXPECT_EQ(s.Bp("bp-area")->purchaseAmount, 30);
    EXPECT_EQ(s.Ledger().collectedMoney, 100);
}

TEST(BuyPoint, FirstTickWaitsLongerForPricesAboveOneHundredAndKeepsWaitingLonger) {
    struct Case {
        int remaining;
        double delay;
    } cases[] = {{100, 0.1}, {101, 1.0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.remaining);
        Shop s;
        // 41 is chosen for the second case: it takes 101 down to 60, which is below the limit of
        // 100 but not yet paid.
        s.Ledger().collectedMoney = 41;
        BuyPoint* bp = s.Bp("bp-area");
        bp->purchaseAmount = c.remaining;
        double t0 = s.w.scene().time.time;
        bp->StartSpend();
        double first = s.FirstTickTime(2);
        // The tick may not come early and must show in the first frame after the delay. The small
        // margin absorbs rounding in the summed frame times.
        EXPECT_GE(first, t0 + c.delay - 1e-6);
        EXPECT_LT(first, t0 + c.delay + kFrame + 1e-6);
        if (c.remaining != 101) continue;

        // 41 units pay it down to 60; coming back later still waits the long delay.
        s.w.StepSeconds(1);
        ASSERT_EQ(bp->purchaseAmount, 60);
        // Spending has to stop before the money is refilled, or the buy point would go on at once
        // and no new first delay could be measured.
        bp->StopSpend();
        s.Ledger().collectedMoney = 100;
        s.w.StepSeconds(0.5);
        t0 = s.w.scene().time.time;
        bp->StartSpend();
        first = s.FirstTickTime(2);
        // A delay chosen afresh for the remaining 60 would be 0.1 s. The wait of 1 s shows that
        // the choice made above 100 is kept.
        EXPECT_GE(first, t0 + 1.0 - 1e-6);
        EXPECT_LT(first, t0 + 1.0 + kFrame + 1e-6);
    }
}

TEST(BuyPoint, WithoutMoneyTicksDoNothingUntilMoneyComesWhileStanding) {
    Shop s;
    s.StandOn("bp-area");
    s.w.StepSeconds(0.6);
    // 0.6 s is well past the first delay, so ticks were due. With an empty ledger they leave no
    // trace: no sound, no vibration and no stored remainder.
    EXPECT_EQ(s.Bp("bp-area")->purchaseAmount, 30);
    EXPECT_EQ(Plays(*s.w.engine, names::SpendSound), 0);
    EXPECT_EQ(Vibrations(*s.w.engine), 0);
    EXPECT_FALSE(s.Store().HasKey(keys::PerSpot(kAreaSerial, keys::RemainingSuffix)));

    s.w.Key('m');
    // The player has not moved since StandOn, so this spending comes from ticks that kept running
    // while there was no money.
    s.w.StepSeconds(0.1);
    EXPECT_LT(s.Bp("bp-area")->purchaseAmount, 30) << "spending resumed without stepping off and on";
    EXPECT_GT(Plays(*s.w.engine, names::SpendSound), 0);
}

TEST(BuyPoint, EachTickMovesOneUnitWithSoundVibrationAndSaves) {
    Shop s;
    s.Ledger().collectedMoney = 5;
    BuyPoint* bp = s.Bp("bp-area");
    bp->purchaseAmount = 10;
    bp->StartSpend();
    // Half a second has room for about 40 ticks after the delay, but the ledger holds 5. The
    // counts of exactly 5 below show that ticks without money stay silent.
    s.w.StepSeconds(0.5);
    EXPECT_EQ(bp->purchaseAmount, 5);
    EXPECT_EQ(s.Label("bp-area"), "5");
    EXPECT_EQ(s.Store().GetInt(keys::PerSpot(kAreaSerial, keys::RemainingSuffix), -1), 5);
    EXPECT_EQ(s.Ledger().collectedMoney, 0);
    // The new total is stored along with the remainder, so a restart cannot bring back money that
    // was already spent.
    EXPECT_EQ(s.Store().GetInt(keys::MoneyKey, -1), 0);
    EXPECT_EQ(Plays(*s.w.engine, names::SpendSound), 5);
    EXPECT_EQ(Vibrations(*s.w.engine), 5);
    for (auto& v : s.w.engine->GetHaptics().Records()) EXPECT_EQ(v.milliseconds, 30);
    EXPECT_FALSE(s.Store().HasKey(keys::PerSpot(kAreaSerial, keys::UnlockedSuffix)));
}

TEST(BuyPoint, TheLastUnitUnlocksCelebratesAndRemovesTheBuyPoint) {
    Shop s;
    s.Ledger().collectedMoney = 10;
    BuyPoint* bp = s.Bp("bp-area");
    bp->purchaseAmount = 1;
    // The area is still hidden at this point, so the search has to include inactive objects. The
    // effect is fetched early because its play count is checked after the reveal.
    auto* sparkle = s.w.ById("area")->GetComponentInChildren<eng::ParticleEffect>(true);
    bp->StartSpend();
    s.w.StepSeconds(0.2);
    // The remainder is stored as 0 next to the unlocked mark, the same pair that a restart reads
    // to restore a paid buy point.
    EXPECT_EQ(s.Store().GetInt(keys::PerSpot(kAreaSerial, keys::RemainingSuffix), -1), 0);
    EXPECT_EQ(s.Store().GetString(keys::PerSpot(kAreaSerial, keys::UnlockedSuffix), "none"), keys::UnlockedMark);
    EXPECT_EQ(s.Ledger().collectedMoney, 9);
    EXPECT_EQ(s.Store().GetInt(keys::MoneyKey, -1), 9);
    EXPECT_TRUE(s.w.ById("area")->ActiveSelf());
    EXPECT_EQ(Plays(*s.w.engine, names::UnlockSound), 1);
    EXPECT_EQ(sparkle->PlayCount(), 1);
    EXPECT_EQ(s.w.ById("bp-area"), nullptr) << "the paid buy point is gone after its frame";
}

TEST(BuyPoint, DrainsAboutOneHundredASecondAtSixtyFrames) {
    Shop s;
    s.Ledger().collectedMoney = 10000;
    BuyPoint* bp = s.Bp("bp-area");
    bp->purchaseAmount = 5000;
    bp->StartSpend();
    s.w.StepSeconds(1.0);  // the long delay: over 100 to pay
    // The baseline is taken after the delay, so the next two seconds contain ticks alone.
    int start = bp->purchaseAmount;
    s.w.StepSeconds(2.0);
    int drained = start - bp->purchaseAmount;
    // A tick each 0.01 s gives 200 in two seconds, with 2 to spare either way for frame edges. One
    // tick per frame would reach just 120.
    EXPECT_GE(drained, 198) << "ticks shorter than a frame catch up";
    EXPECT_LE(drained, 202);
    // Money is conserved however many ticks ran: the ledger lost exactly what the price lost.
    EXPECT_EQ(s.Ledger().collectedMoney, 10000 - (5000 - bp->purchaseAmount));
}

TEST(BuyPoint, TheCompletingTickIsTheLastEvenWhenManyFallDueInOneFrame) {
    // One buy point each of an area, no flag and a table, since what happens on the last unit
    // differs by kind.
    for (const char* id : {"bp-area", "bp-none", "bp-t1"}) {
        SCOPED_TRACE(id);
        Shop s;
        s.Ledger().collectedMoney = 100;
        BuyPoint* bp = s.Bp(id);
        bp->purchaseAmount = 3;
        bp->StartSpend();
        // One long frame: some forty ticks fall due inside it.
        s.w.engine->BeginFrame({}, 0.5f);
        // The pointer may still be read here because removal waits for EndFrame. After that the
        // buy point is looked up by id.
        EXPECT_EQ(bp->purchaseAmount, 0);
        EXPECT_EQ(s.Ledger().collectedMoney, 97);
        s.w.engine->EndFrame();
        // Another half second gives a tick left running by mistake the time to show itself.
        s.w.Step(30);
        EXPECT_EQ(s.Ledger().collectedMoney, 97);
        EXPECT_EQ(s.Store().GetInt(keys::MoneyKey, -1), 97);
        EXPECT_EQ(Plays(*s.w.engine, names::SpendSound), 3);
        EXPECT_EQ(Plays(*s.w.engine, names::UnlockSound), 1);
        EXPECT_EQ(s.w.ById(id), nullptr);
        EXPECT_EQ(s.Customers(), std::string(id) == "bp-t1" ? 1 : 0);
    }
}

TEST(BuyPoint, RevealDependsOnTheKindFlags) {
    struct Case {
        const char* buyPoint;
        const char* guarded;
        bool table;   // collider enabled and one more customer
        bool pushed;  // the player is moved aside
    } cases[] = {
        {"bp-t1", "t1", true, true},       // the room is the buy point's parent
        {"bp-t2", "t2", true, true},       // the room is its grandparent
        {"bp-both", "t3", true, true},     // table and area set: the table wins
        {"bp-area", "area", false, false},
        {"bp-none", "extra", false, false},  // no flag: treated as an area
        {"bp-spot", "spot", false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.buyPoint);
        Shop s;
        s.Ledger().collectedMoney = 100;
        eng::GameObject* guarded = s.w.ById(c.guarded);
        auto* sparkle = guarded->GetComponentInChildren<eng::ParticleEffect>(true);
        // The position is kept now, because the buy point will be gone when the player's shift is
        // measured against it.
        float x = s.w.ById(c.buyPoint)->transform.Position().x;
        s.StandOn(c.buyPoint);
        // Paying 30 takes the 0.1 s delay plus about 0.3 s of ticks, so 0.6 s is enough and leaves
        // 70 in the ledger.
        s.w.StepSeconds(0.6);
        EXPECT_EQ(s.w.ById(c.buyPoint), nullptr);
        EXPECT_TRUE(guarded->ActiveSelf());
        EXPECT_EQ(sparkle->PlayCount(), 1);
        EXPECT_EQ(s.Ledger().collectedMoney, 70);
        if (c.table) {
            EXPECT_TRUE(guarded->GetComponent<eng::BoxCollider>()->enabled);
        }
        EXPECT_EQ(s.Customers(), c.table ? 1 : 0);
        // A push moves the player 2.5 along x from the buy point. Kinds that do not push must
        // leave x unchanged, within the same tolerance.
        EXPECT_NEAR(s.Player().transform.Position().x, x + (c.pushed ? 2.5f : 0.0f), 0.05f);
    }
}

TEST(BuyPoint, APaidTableComesBackAtRestartWithoutAnExtraCustomer) {
    SaveFile save("paid-table");
    {
        Shop s(save.Path());
        s.Ledger().collectedMoney = 100;
        s.Bp("bp-t1")->StartSpend();
        // Paying is over in under half a second. The rest of the time would show a second customer
        // if one were sent.
        s.w.StepSeconds(3);
        ASSERT_EQ(s.w.ById("bp-t1"), nullptr);
        ASSERT_EQ(s.Customers(), 1) << "paying sent one customer";
    }
    TestWorld w(kScene, save.Path());
    w.Step();
    eng::GameObject* table = w.ById("t1");
    EXPECT_TRUE(table->ActiveSelf());
    EXPECT_TRUE(table->GetComponent<eng::BoxCollider>()->enabled);
    EXPECT_EQ(w.ById("bp-t1"), nullptr);
    EXPECT_EQ(w.scene().FindFirst<game::CustomerSpawner>()->tablesCount, 1) << "the source counted the restored table";
    // A restore reveals the table without repeating the unlock sound, unlike a payment.
    EXPECT_EQ(testing_support::Plays(*w.engine, names::UnlockSound), 0);
    w.StepSeconds(3);
    EXPECT_EQ(w.All<game::Customer>().size(), 1u) << "one customer for the one table, none extra";
    EXPECT_EQ(w.scene().FindFirst<GameManager>()->collectedMoney, 70);
}

TEST(BuyPoint, AHalfPaidBuyPointResumesFromItsStoredRemainder) {
    SaveFile save("half-paid");
    {
        Shop s(save.Path());
        s.Ledger().collectedMoney = 12;
        s.Bp("bp-t1")->StartSpend();
        s.w.StepSeconds(1);
        // All 12 units are spent and 30 - 12 = 18 remain, which the next start has to find in the
        // store.
        ASSERT_EQ(s.Bp("bp-t1")->purchaseAmount, 18);
    }
    Shop s(save.Path());
    EXPECT_EQ(s.Bp("bp-t1")->purchaseAmount, 18);
    EXPECT_EQ(s.Label("bp-t1"), "18");
    EXPECT_EQ(s.Store().GetInt(keys::PerSpot(kTable1Serial, keys::RemainingSuffix), -1), 18);
    // bp-t2 has nothing stored under its serial, so it keeps the price from the scene.
    EXPECT_EQ(s.Label("bp-t2"), "30") << "the others show their designed price";
}

}  // namespace

namespace {

using testing_support::ComponentOf;
using testing_support::Json;
using testing_support::ObjectById;
using testing_support::ReadJson;
using testing_support::SceneFile;

Json* ChildNamed(Json& object, const std::string& name) {
    // Looks at direct children only and gives the first match, or nullptr. The pointer leads into
    // the document, so adding or removing siblings makes it invalid.
    for (auto& c : object["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

// With several kind flags set, the first in the order table, area, waiter spot decides.
TEST(BuyPoint, TheFirstKindFlagSetInTheOrderTableAreaWaiterSpotDecides) {
    struct Case {
        const char* buyPoint;
        bool table, area, waiter;
        bool actsAsTable;
        bool pushed;
    } cases[] = {
        {"bp-t1", true, false, true, true, true},
        {"bp-t1", true, true, true, true, true},
        {"bp-spot", false, true, true, false, false},
        {"bp-spot", false, false, true, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.buyPoint) + (c.table ? " table" : "") + (c.area ? " area" : "") + (c.waiter ? " waiter" : ""));
        Json doc = ReadJson(kScene);
        Json& bp = *ComponentOf(*ObjectById(doc, c.buyPoint), "BuyPoint");
        // All three flags are written in each case, so none keeps a value from the fixture that
        // would blur which one decided.
        bp["tableBuyPoint"] = c.table;
        bp["areaBuyPoint"] = c.area;
        bp["waiterSpawnerBuyPoint"] = c.waiter;
        SceneFile scene("kinds", doc);
        TestWorld w(scene.Path());
        w.Step();
        w.scene().FindFirst<GameManager>()->collectedMoney = 100;
        eng::GameObject& player = *w.ById("player");
        float x = w.ById(c.buyPoint)->transform.Position().x;
        player.transform.SetPosition(w.ById(c.buyPoint)->transform.Position());
        w.StepSeconds(0.6);
        ASSERT_EQ(w.ById(c.buyPoint), nullptr);
        // Two signs together identify the kind: a table sends a customer, a waiter spot pushes
        // without one, and an area does neither. When area and waiter are both set, the missing
        // push shows that area won.
        EXPECT_EQ(w.All<game::Customer>().size(), c.actsAsTable ? 1u : 0u);
        EXPECT_NEAR(player.transform.Position().x, x + (c.pushed ? 2.5f : 0.0f), 0.05f);
    }
}

// The customer source and the particle effect of a paid table are looked for among active
// objects only: a dormant source beside the buy point and a hidden effect are passed over.
TEST(BuyPoint, ThePaidTablesSearchesFindOnlyActiveObjects) {
    Json doc = ReadJson(kScene);
    Json& group = *ChildNamed(*ObjectById(doc, "room"), "Group");
    // The dormant source goes in first, ahead of the other children of Group, so a search that
    // accepted inactive objects would have it to find close to the buy point.
    group["children"].insert(group["children"].begin(),
        Json{{"name", "Dormant"}, {"active", false},
             {"components", Json::array({Json{{"type", "CustomerSpawner"}, {"customerPrefab", Json{{"template", "Customer"}}},
                                              {"foodNames", Json::array({"Burger"})}, {"orderedFoodSprites", Json::array({"@burger"})}}})}});
    // t2 lies inside Group, so it is looked up only after the insertion above, which moves the
    // children and would leave an earlier reference pointing at the wrong place.
    Json& table = *ObjectById(doc, "t2");
    // The hidden effect is placed before the table's own for the same reason: an unfiltered search
    // in child order would meet it first.
    table["children"].insert(table["children"].begin(),
        Json{{"name", "Unlit"}, {"active", false}, {"components", Json::array({Json{{"type", "ParticleEffect"}}})}});
    SceneFile scene("active-only", doc);
    TestWorld w(scene.Path());
    w.Step();
    w.scene().FindFirst<GameManager>()->collectedMoney = 100;
    w.ById("player")->transform.SetPosition(w.ById("bp-t2")->transform.Position());
    w.StepSeconds(0.6);
    ASSERT_EQ(w.ById("bp-t2"), nullptr);
    auto customers = w.All<game::Customer>();
    // This must hold before the first customer is read. The customer's parent then tells which
    // source sent it.
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0]->gameObject().Parent(), w.ById("room")) << "sent by the room's active source";
    EXPECT_EQ(w.Object("Room/Group/Table2/Sparkle")->GetComponent<eng::ParticleEffect>()->PlayCount(), 1);
    EXPECT_EQ(w.Object("Room/Group/Table2/Unlit")->GetComponent<eng::ParticleEffect>()->PlayCount(), 0);
}

}  // namespace
