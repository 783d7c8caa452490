/*
 * Checks hiring at a WaiterSpawner spot: its menu, the rising price, the cap, and the return of
 * hired waiters from a save. Stepping onto a spot opens its menu, whose button leads to the same
 * SpawnWaiter that tests also call directly. A hire takes the price, raises it by 50, and stores
 * price and count under keys made from the spot's serial. After a load the saved waiters come back
 * one every half second, so these tests seed a save, step the world, and then count waiters
 * against the stored and reported numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dining/FoodSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "staff/Waiter.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

namespace {

using game::GameManager;
using game::Waiter;
using game::WaiterSpawner;
using testing_support::Fixture;
using testing_support::Plays;
using testing_support::SaveFile;
using testing_support::TestWorld;
namespace keys = game::keys;
namespace names = game::names;

const std::string kScene = Fixture("fixtures/hiring.json");
// One frame of the simulated 60 per second, used as the tolerance when timing arrivals.
constexpr double kFrame = 1.0 / 60.0;

// A running hiring scene in which spot n, its price label, button and menu are found by ids built
// from the same number. The constructor steps once, so the spots have started and read their saved
// values before a test touches them.
struct Hiring {
    explicit Hiring(const std::string& save = ":memory:") : w(kScene, save) { w.Step(); }

    WaiterSpawner& Spot(int n) { return *w.ById("spot" + std::to_string(n))->GetComponent<WaiterSpawner>(); }
    std::string Price(int n) { return w.ById("price" + std::to_string(n))->GetComponent<eng::UiText>()->Text(); }
    eng::UiButton& Button(int n) { return *w.ById("button" + std::to_string(n))->GetComponent<eng::UiButton>(); }
    eng::GameObject& Menu(int n) { return *w.ById("menu" + std::to_string(n)); }
    GameManager& Ledger() { return *w.scene().FindFirst<GameManager>(); }
    eng::KeyValueStore& Store() { return w.engine->Store(); }
    std::vector<Waiter*> Waiters() { return w.All<Waiter>(); }
    // Changing the position is not enough by itself; the steps let the spots notice that the
    // player has entered or left.
    void Teleport(eng::Vec3 p) {
        w.ById("player")->transform.SetPosition(p);
        w.Step(3);
    }

    TestWorld w;
};

TEST(WaiterHiring, EnteringTheSpotShowsItsRefreshedMenuAndLeavingHidesIt) {
    Hiring h;
    EXPECT_FALSE(h.Menu(1).ActiveSelf());
    h.Ledger().collectedMoney = 60;
    h.Teleport(h.w.ById("spot1")->transform.Position());
    EXPECT_TRUE(h.Menu(1).ActiveSelf());
    EXPECT_FALSE(h.Menu(2).ActiveSelf());
    EXPECT_EQ(h.Price(1), "50");
    EXPECT_TRUE(h.Button(1).interactable);

    h.Teleport({0, 0, -10});
    EXPECT_FALSE(h.Menu(1).ActiveSelf());

    // Written directly while the player is away, so the button can only learn of the lower total
    // when the spot is entered again.
    h.Ledger().collectedMoney = 10;
    h.Teleport(h.w.ById("spot1")->transform.Position());
    EXPECT_TRUE(h.Menu(1).ActiveSelf());
    EXPECT_FALSE(h.Button(1).interactable) << "the button is refreshed on every entry";
}

TEST(WaiterHiring, PricesRiseByFiftyAndAHireTheTotalCannotCoverDoesNothing) {
    Hiring h;
    h.Ledger().collectedMoney = 49;
    h.Teleport(h.w.ById("spot1")->transform.Position());
    EXPECT_EQ(h.Price(1), "50");
    EXPECT_FALSE(h.Button(1).interactable);
    // Press reports false for a button that is switched off, and hires nobody.
    EXPECT_FALSE(h.Button(1).Press());
    // Goes past the button: the spot has to check the total itself, with 49 against a price of 50.
    h.Spot(1).SpawnWaiter();
    h.w.Step();
    EXPECT_EQ(h.Waiters().size(), 0u);
    EXPECT_EQ(Plays(*h.w.engine, names::HireSound), 0);
    // A refused hire must not even store the unchanged price.
    EXPECT_FALSE(h.Store().HasKey(keys::PerSpot(1, keys::WaiterPriceSuffix)));
    EXPECT_EQ(h.Ledger().collectedMoney, 49);

    h.Ledger().collectedMoney = 50;
    // The player is still standing in the spot and the total was written directly, so the button
    // has to be told to look again before it can be pressed.
    h.Spot(1).CheckButtonActive();
    ASSERT_TRUE(h.Button(1).Press()) << "the menu's button hires";
    h.w.Step();
    EXPECT_EQ(h.Ledger().collectedMoney, 0);
    EXPECT_EQ(h.Store().GetInt(keys::MoneyKey, -1), 0);
    EXPECT_EQ(h.Price(1), "100");
    EXPECT_FALSE(h.Button(1).interactable);
    EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), -1), 100);
    EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), -1), 1);
    EXPECT_EQ(Plays(*h.w.engine, names::HireSound), 1);
    EXPECT_EQ(h.Waiters().size(), 1u);

    // 260 - 100 - 150 leaves 10. The third call meets a price of 200 and must change neither
    // total, price nor count.
    h.Ledger().collectedMoney = 260;
    h.Spot(1).SpawnWaiter();
    h.Spot(1).SpawnWaiter();
    h.Spot(1).SpawnWaiter();  // 200 is more than the 10 left
    EXPECT_EQ(h.Ledger().collectedMoney, 10) << "the second and third waiters cost 100 and 150";
    EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), -1), 200);
    EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), -1), 3);
    EXPECT_EQ(h.Waiters().size(), 3u);
}

TEST(WaiterHiring, HiredWaitersComeBackEveryHalfSecondAndTheSpotStaysOpen) {
    SaveFile save("hired-three");
    save.Seed([](eng::KeyValueStore& s) {
        s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), 3);
        s.SetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), 200);
    });
    TestWorld w(kScene, save.Path());
    w.Step();
    double start = w.scene().time.time;  // the spot's first frame
    std::vector<double> arrivals;
    // 150 frames are 2.5 seconds, a full second beyond the third arrival at 1.5, so a waiter too
    // many would be caught as well.
    for (int i = 0; i < 150; ++i) {
        w.Step();
        while (arrivals.size() < w.All<Waiter>().size()) arrivals.push_back(w.scene().time.time - start);
    }
    ASSERT_EQ(arrivals.size(), 3u);
    // Arrivals are due at 0.5, 1.0 and 1.5 seconds; one frame of slack allows for the timer being
    // checked once per step.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(arrivals[i], 0.5 * (i + 1), kFrame + 1e-6);
    // The spot stays after its waiters are back: the player goes on hiring there.
    ASSERT_NE(w.ById("spot1"), nullptr);

    auto* counter = w.ById("counter")->GetComponent<game::FoodSpawner>();
    eng::Vec3 at = w.ById("spot1-spawn")->transform.Position();
    // A returning waiter must be wired up like a new one: placed under the room, given the
    // counter, and standing at the spawn point turned by 90 degrees.
    for (Waiter* waiter : w.All<Waiter>()) {
        EXPECT_EQ(waiter->gameObject().Parent(), w.ById("room"));
        EXPECT_EQ(waiter->_FoodSpawner.Get(), counter);
        EXPECT_NEAR(waiter->transform().Position().x, at.x, 1e-4);
        EXPECT_NEAR(waiter->transform().Position().z, at.z, 1e-4);
        EXPECT_NEAR(waiter->transform().EulerAngles().y, 90.0f, 0.01f);
    }

    // Exactly the saved price of the fourth waiter, so the purchase also proves that the price was
    // restored.
    w.scene().FindFirst<GameManager>()->collectedMoney = 200;
    w.ById("player")->transform.SetPosition(w.ById("spot1")->transform.Position());
    w.Step(3);
    EXPECT_TRUE(w.ById("menu1")->ActiveSelf());
    EXPECT_EQ(w.ById("price1")->GetComponent<eng::UiText>()->Text(), "200");
    ASSERT_TRUE(w.ById("button1")->GetComponent<eng::UiButton>()->Press());
    // A second of further steps gives any waiter wrongly queued by the hire time to appear.
    w.Step(60);
    EXPECT_EQ(w.All<Waiter>().size(), 4u);
    EXPECT_EQ(w.engine->Store().GetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), -1), 4);
    EXPECT_EQ(w.ById("price1")->GetComponent<eng::UiText>()->Text(), "250");
}

TEST(WaiterHiring, TenHiredHideTheBuyButtonAtStart) {
    SaveFile save("hired-ten");
    save.Seed([](eng::KeyValueStore& s) { s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), 10); });
    Hiring h(save.Path());
    EXPECT_FALSE(h.w.ById("button1")->ActiveSelf());
    EXPECT_TRUE(h.w.ById("button2")->ActiveSelf());
    // The tenth waiter is due at 5 seconds; the extra half second is margin.
    h.w.StepSeconds(5.5);
    EXPECT_EQ(h.Waiters().size(), 10u);
}

TEST(WaiterHiring, AHireDuringTheRestorationIsCountedOnce) {
    SaveFile save("hired-during");
    save.Seed([](eng::KeyValueStore& s) {
        s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), 3);
        s.SetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), 200);
    });
    Hiring h(save.Path());
    while (h.Waiters().empty()) h.w.Step();
    // One of three waiters is back at this point. The hire must appear at once as the second,
    // while the two still owed arrive later: 1 + 1 + 2 = 4.
    h.Ledger().collectedMoney = 200;
    h.Spot(1).SpawnWaiter();
    EXPECT_EQ(h.Waiters().size(), 2u);
    h.w.StepSeconds(3);
    EXPECT_EQ(h.Waiters().size(), 4u);
    EXPECT_EQ(h.Spot(1).HiredCount(), 4);
    // Paid and present have to agree. A bring-back that ran up to the raised count without
    // counting the new waiter would end with five.
    EXPECT_EQ(h.Spot(1).SpawnedCount(), 4);
    EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), -1), 4);
}

// A hire in any moment of the bring-back, even the last half second, ends with every paid
// waiter present.
TEST(WaiterHiring, AHireAtAnyMomentOfTheRestorationLosesNoWaiter) {
    struct Case {
        int hired;
        // How many saved waiters are back when the hire happens. With 3 hired and 2 back, the hire
        // falls into the last half second.
        size_t backBeforeHire;
    } cases[] = {{3, 0}, {3, 1}, {3, 2}, {2, 1}, {1, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hired) + " hired, " + std::to_string(c.backBeforeHire) + " back");
        SaveFile save("hired-late");
        save.Seed([&](eng::KeyValueStore& s) {
            s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), c.hired);
            // The price that normal play would have reached: three hires from 50 in steps of 50
            // give 200.
            s.SetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), 50 * (c.hired + 1));
        });
        Hiring h(save.Path());
        while (h.Waiters().size() < c.backBeforeHire) h.w.Step();
        h.Ledger().collectedMoney = 1000;
        h.Spot(1).SpawnWaiter();
        // Covers the whole bring-back plus a second; for three waiters that is 2.5 seconds from
        // the hire.
        h.w.StepSeconds(0.5 * c.hired + 1);
        EXPECT_EQ(h.Spot(1).HiredCount(), c.hired + 1);
        EXPECT_EQ(h.Waiters().size(), static_cast<size_t>(c.hired + 1));
        EXPECT_EQ(h.Store().GetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), -1), c.hired + 1);
    }
}

// Tries the counts on both sides of the limit, so a check for exactly ten, or for more than ten,
// would fail.
TEST(WaiterHiring, TheButtonIsHiddenAtStartFromTenHiredOn) {
    for (int hired : {9, 10, 11}) {
        SCOPED_TRACE(hired);
        SaveFile save("hired-ten-edge");
        save.Seed([&](eng::KeyValueStore& s) { s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), hired); });
        Hiring h(save.Path());
        EXPECT_EQ(h.w.ById("button1")->ActiveSelf(), hired < 10);
    }
}

// A spot with a cap sells waiters up to it and no more; without one it goes on (as above).
TEST(WaiterHiring, ACappedSpotStopsSellingAtItsCapAndBringsBackEveryoneHiredBefore) {
    using testing_support::ComponentOf;
    using testing_support::ObjectById;
    // Only spot1 gets the cap; spot2 stays as it is in the fixture and shows that the limit
    // belongs to one spot.
    testing_support::Json doc = testing_support::ReadJson(kScene);
    (*ComponentOf(*ObjectById(doc, "spot1"), "WaiterSpawner"))["maxWaiters"] = 2;
    testing_support::SceneFile capped("capped-spot", doc);
    {
        TestWorld w(capped.Path());
        w.Step();
        auto& spot = *w.ById("spot1")->GetComponent<WaiterSpawner>();
        // Far more than the hires cost, so a refusal below can only come from the cap.
        w.scene().FindFirst<GameManager>()->collectedMoney = 1000;
        w.ById("player")->transform.SetPosition(w.ById("spot1")->transform.Position());
        w.Step(3);
        auto& button = *w.ById("button1")->GetComponent<eng::UiButton>();
        EXPECT_TRUE(button.Press());
        EXPECT_TRUE(button.Press());
        EXPECT_FALSE(w.ById("button1")->ActiveSelf()) << "the full spot hides its button";
        // Calls the full spot directly, past its hidden button, and then lets S try every spot;
        // neither may raise its count above 2.
        spot.SpawnWaiter();
        w.Key('s');
        w.Step(2);
        EXPECT_EQ(spot.HiredCount(), 2);
        EXPECT_EQ(spot.SpawnedCount(), 2);
        EXPECT_EQ(w.ById("spot2")->GetComponent<WaiterSpawner>()->HiredCount(), 1) << "S still hires at the spot without a cap";
        EXPECT_EQ(w.All<Waiter>().size(), 3u);
        // Two waiters at spot1 for 50 and 100 and one at spot2 for 50 leave 800, so the refused
        // hires cost nothing.
        EXPECT_EQ(w.scene().FindFirst<GameManager>()->collectedMoney, 1000 - 50 - 100 - 50);
    }
    // A save holding more than the cap (from a play without it, or made up) brings back the cap.
    SaveFile save("capped-many");
    save.Seed([](eng::KeyValueStore& s) { s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), 4); });
    TestWorld w(capped.Path(), save.Path());
    // Four waiters would be back after 2 seconds, so 3 seconds are enough to show that the last
    // two stay away.
    w.StepSeconds(3);
    EXPECT_EQ(w.All<Waiter>().size(), 2u);
    EXPECT_FALSE(w.ById("button1")->ActiveSelf());
}

TEST(WaiterHiring, KeySHiresAtEverySpotTheTotalStillCovers) {
    // With 120 in hand, two hires at 50 leave 20. At a price of 100 the first spot leaves 20 and
    // the second can no longer be paid. The total must therefore be checked again at each spot and
    // not once per key press.
    struct Case {
        int price;
        int hiredAt1;
        int hiredAt2;
    } cases[] = {{50, 1, 1}, {100, 1, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.price);
        SaveFile save("key-s");
        save.Seed([&](eng::KeyValueStore& s) {
            s.SetInt(keys::PerSpot(1, keys::WaiterPriceSuffix), c.price);
            s.SetInt(keys::PerSpot(2, keys::WaiterPriceSuffix), c.price);
        });
        Hiring h(save.Path());
        h.Ledger().collectedMoney = 120;
        h.w.Key('s');
        h.w.Step();
        EXPECT_EQ(h.Spot(1).HiredCount(), c.hiredAt1);
        EXPECT_EQ(h.Spot(2).HiredCount(), c.hiredAt2);
        EXPECT_EQ(h.Ledger().collectedMoney, 20);
    }
}

TEST(WaiterHiring, ABuyPointAndASpotOfTheSameSerialKeepSeparateProgress) {
    SaveFile save("same-serial");
    {
        Hiring h(save.Path());
        // Both serials must be 1, or the test would not put two kinds of progress side by side
        // under the same number.
        ASSERT_EQ(h.w.ById("bp-decor")->GetComponent<game::BuyPoint>()->srNo, 1);
        ASSERT_EQ(h.Spot(1).srNo, 1);
        // The waiter takes 50, and the remaining 10 go into the buy point, whose price falls from
        // 40 to 30.
        h.Ledger().collectedMoney = 60;
        h.Spot(1).SpawnWaiter();
        h.w.ById("bp-decor")->GetComponent<game::BuyPoint>()->StartSpend();
        h.w.StepSeconds(0.5);
        ASSERT_EQ(h.Ledger().collectedMoney, 0);
    }
    // The first world has ended with its scope, so these values can come only from the save file.
    Hiring h(save.Path());
    EXPECT_EQ(h.w.ById("bp-decor")->GetComponent<game::BuyPoint>()->purchaseAmount, 30);
    EXPECT_EQ(h.Spot(1).WaiterPrice(), 100);
    EXPECT_EQ(h.Spot(1).HiredCount(), 1);
    // Spot2 has a serial of its own and keeps the starting price.
    EXPECT_EQ(h.Spot(2).WaiterPrice(), 50);
    // The one saved waiter is due after half a second; the rest of the second would reveal
    // another.
    h.w.StepSeconds(1);
    EXPECT_EQ(h.Waiters().size(), 1u);
}

}  // namespace
