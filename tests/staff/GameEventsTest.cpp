/*
 * Checks the notice raised when a dish reaches a table, first on bare hubs and then in the running
 * dining room. The hub tests build GameEvents objects in an empty scene and append letters to a
 * log, so the string shows both who was called and in what order. The room tests subscribe to the
 * current hub, move the player or send dishes directly, and count the notices that arrive.
 * Subscribers are identified by address, which is why plain local variables serve as keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "engine/core/Scene.h"
#include "player/PlayerManager.h"
#include "staff/GameEvents.h"
#include "tests/staff/Diner.h"

namespace {

using game::GameEvents;
using testing_support::Diner;

// Adding the component is enough to make the hub current; no frame has to run first.
GameEvents& NewHub(eng::Scene& scene) { return *scene.CreateObject("Hub")->AddComponent<GameEvents>(); }

TEST(FoodDeliveredNotice, TheNewestHubIsCurrentAndRaisingWithNobodyListeningIsHarmless) {
    eng::Scene scene;
    GameEvents& first = NewHub(scene);
    EXPECT_EQ(GameEvents::current.Get(), &first);
    first.FoodDelivered();
    EXPECT_EQ(first.SubscriberCount(), 0u);

    int calls = 0;
    // Subscribed to the first hub before the second exists, so a call reaching it through current
    // would show up in the count.
    first.SubscribeFoodDelivered(&calls, [&] { ++calls; });
    GameEvents& second = NewHub(scene);
    EXPECT_EQ(GameEvents::current.Get(), &second);
    GameEvents::current->FoodDelivered();
    EXPECT_EQ(calls, 0) << "callbacks of the earlier hub are not reached through current";
}

TEST(FoodDeliveredNotice, EveryRaiseCallsEachSubscriptionOnceInOrder) {
    eng::Scene scene;
    GameEvents& hub = NewHub(scene);
    std::string log;
    int a = 0, b = 0;
    hub.SubscribeFoodDelivered(&a, [&] { log += "a"; });
    hub.SubscribeFoodDelivered(&b, [&] { log += "b"; });
    hub.SubscribeFoodDelivered(&a, [&] { log += "A"; });  // the same subscriber twice is called twice
    hub.FoodDelivered();
    hub.FoodDelivered();
    EXPECT_EQ(log, "abAabA");

    log.clear();
    // The list was a, b, A. Dropping the latest entry of a leaves a, b, whereas dropping the
    // earliest would log "bA".
    hub.UnsubscribeFoodDelivered(&a);  // the most recent subscription of a goes
    hub.UnsubscribeFoodDelivered(&log);  // never subscribed: nothing changes
    hub.FoodDelivered();
    EXPECT_EQ(log, "ab");
}

TEST(FoodDeliveredNotice, ChangesMadeDuringARaiseTakeEffectFromTheNextRaise) {
    eng::Scene scene;
    GameEvents& hub = NewHub(scene);
    std::string log;
    int a = 0, late = 0;
    bool added = false;
    hub.SubscribeFoodDelivered(&a, [&] {
        log += "a";
        // The flag limits this to one extra subscription; without it every raise would add another
        // L.
        if (!added) {
            added = true;
            hub.SubscribeFoodDelivered(&late, [&] { log += "L"; });
        }
    });
    hub.FoodDelivered();
    EXPECT_EQ(log, "a");
    hub.FoodDelivered();
    EXPECT_EQ(log, "aaL");

    log.clear();
    int quitter = 0;
    // The list is now a, late, quitter, so this raise logs L before q removes it. On the next
    // raise late is already gone and removing it again changes nothing.
    hub.SubscribeFoodDelivered(&quitter, [&] {
        log += "q";
        hub.UnsubscribeFoodDelivered(&late);
    });
    hub.FoodDelivered();
    EXPECT_EQ(log, "aLq") << "the raise keeps the list it started with";
    log.clear();
    hub.FoodDelivered();
    EXPECT_EQ(log, "aq");
}

struct Counted : Diner {
    Counted() {
        // The Diner base has already loaded the room and run a frame, so its hub is current by
        // now. Storing the frame number of each notice gives both their count and their timing.
        GameEvents::current->SubscribeFoodDelivered(this, [this] { frames.push_back(w.scene().time.frameCount); });
    }
    game::PlayerManager& Player() { return *w.ById("player")->GetComponent<game::PlayerManager>(); }
    /// The player walks up to a counter slot, takes its dish and steps back out of reach.
    void TakeFromSlot(int slot) {
        // Compared by size, so the helper also works when the player already carries something. A
        // failed ASSERT returns from this helper alone; the calling test goes on.
        size_t carried = Player().collectedFood.size();
        MovePlayer({slot == 0 ? -1.2f : 1.2f, 0, 5.2f});
        ASSERT_TRUE(StepUntil([&] { return Player().collectedFood.size() > carried; }, 1));
        MovePlayer({5.5f, 0, -7});
        w.StepSeconds(0.5);
    }
    std::vector<uint64_t> frames;
};

TEST(FoodDeliveredNotice, ADishPlacedOnATableRaisesItOnceAndCarriedDishesRaiseNothing) {
    Counted d;
    d.Seat("T1", "Burger");
    d.Seat("T2", "Fries");
    d.TakeFromSlot(0);
    // Carried into two serving zones (one ordering another dish, one free) and held there: nothing.
    d.MovePlayer({2.2f, 0, 0.5f});
    d.w.StepSeconds(0.5);
    d.MovePlayer({-2.2f, 0, -2.2f});
    d.w.StepSeconds(0.5);
    EXPECT_TRUE(d.frames.empty());
    EXPECT_EQ(d.Player().collectedFood.size(), 1u);

    d.MovePlayer({-2.2f, 0, 0.5f});
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 1));
    // The extra half second gives a repeated notice time to appear after the delivery.
    d.w.StepSeconds(0.5);
    EXPECT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.DishesOn("T1"), 1);

    // Leaving and entering the zone again makes fresh contacts with a table that is already
    // served.
    d.MovePlayer({5.5f, 0, -7});
    d.w.StepSeconds(0.3);
    d.MovePlayer({-2.2f, 0, 0.5f});
    d.w.StepSeconds(0.3);
    EXPECT_EQ(d.frames.size(), 1u) << "a dish lying on the table raises nothing more";
}

TEST(FoodDeliveredNotice, TwoDishesArrivingInOneFrameRaiseTwoNotices) {
    Counted d;
    d.Seat("T1", "Burger");
    d.Seat("T2", "Fries");
    game::Food* burger = d.InSlot(0);
    game::Food* fries = d.InSlot(1);
    ASSERT_TRUE(burger && fries);
    // Both dishes are sent before the next step, without the player, so they travel side by side
    // and land in the same frame. Equal frame numbers with two entries show that the notices are
    // not merged.
    burger->PayCash(d.Table("T1").tableTopTramsform.Get());
    fries->PayCash(d.Table("T2").tableTopTramsform.Get());
    d.w.StepSeconds(0.5);
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_EQ(d.frames[0], d.frames[1]);
}

}  // namespace

namespace {

// The table raises the notice inside the contact with the arriving dish, in the same step
// that makes the customer eat, not a frame later.
TEST(FoodDeliveredNotice, IsRaisedInsideTheContactThatFeedsTheCustomer) {
    testing_support::Diner d;
    d.Seat("T1", "Burger");
    eng::GameObject* guest = eng::Instantiate(d.w.scene(), eng::Prefab{"Customer"}, {0, 0, -7}, eng::Quat::Identity());
    auto* customer = guest->GetComponent<game::Customer>();
    // Seat sets just the table's order and flags, so the customer who is to eat has to be linked
    // by hand.
    d.Table("T1")._Customer = customer;
    int notices = 0;
    game::GameEvents::current->SubscribeFoodDelivered(&notices, [&] { ++notices; });
    d.w.Step();
    game::Food* dish = d.InSlot(0);
    ASSERT_NE(dish, nullptr);
    dish->PayCash(d.Table("T1").tableTopTramsform.Get());
    // The condition is tested before each step, so the loop stops right after the step in which
    // eating began. A notice raised one frame later would still leave the count at 0 here.
    ASSERT_TRUE(d.StepUntil([&] { return customer->IsEating(); }, 1));
    EXPECT_EQ(notices, 1);
}

}  // namespace
