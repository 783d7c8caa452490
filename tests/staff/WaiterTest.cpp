/*
 * Runs waiters through a small diner, frame by frame, and checks which table they choose, where
 * they walk, when they take a dish and where they set it down. A test seats orders and hires
 * waiters on its own Diner, then steps the world until a condition holds or a time limit passes. A
 * job runs from `_table`, through the taking point of the slot holding the ordered dish, to
 * `collectedFood` and then the table's `isFoodDelivered`. The next job comes from a FoodDelivered
 * notice or from the waiter's own two-second retry, so the order of seating, notices and steps
 * decides what a test exercises.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "staff/GameEvents.h"
#include "staff/Waiter.h"
#include "tests/staff/Diner.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/WalkFacing.h"

namespace {

using game::Waiter;
using testing_support::Diner;
using testing_support::Flat;
using testing_support::Plays;
using testing_support::Vibrations;
namespace names = game::names;

// Where the fixture's waiters come in: the south end of the room, away from the counter.
const eng::Vec3 kDoor{0, 0, -6};

// T2 is seated only once the first dish is in hand, so the first choice can only be T1 and the
// later move to T2 must come from a fresh choice after the delivery.
TEST(Waiter, FetchesTheOrderedDishServesItAndMovesOnToTheNextJob) {
    Diner d;
    d.Seat("T1", "Burger");
    // A real Customer is put at T1 by hand, so that the test can see the delivered dish being
    // eaten and not just the table's flag changing.
    eng::GameObject* guest = eng::Instantiate(d.w.scene(), eng::Prefab{"Customer"}, {0, 0, -7}, eng::Quat::Identity());
    d.Table("T1")._Customer = guest->GetComponent<game::Customer>();
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    EXPECT_EQ(w._table.Get(), &d.Table("T1"));
    EXPECT_EQ(w.foodNameOfDeliver, "Burger");
    EXPECT_TRUE(Diner::Walking(w));
    EXPECT_LT(Flat(Diner::Agent(w).destination(), d.Pos("take0")), 0.3f) << "sent to the Burger slot's taking point";

    // The pointer is taken before the walk, so the checks below prove that the waiter carries off
    // the very dish that lay in the slot.
    game::Food* dish = d.InSlot(0);
    ASSERT_NE(dish, nullptr);
    ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 10)) << "never took the dish";
    EXPECT_EQ(w.collectedFood.Get(), dish);
    EXPECT_EQ(dish->gameObject().Parent(), &w.gameObject());
    EXPECT_EQ(Plays(*d.w.engine, names::PickupSound), 0) << "a waiter takes dishes silently";
    EXPECT_EQ(Vibrations(*d.w.engine), 0);

    d.Seat("T2", "Fries");  // waits for the next job
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 10)) << "never served";
    EXPECT_EQ(w.collectedFood.Get(), nullptr);
    // Serving detaches the dish from the waiter, so it no longer moves along when the waiter
    // leaves for the next job.
    EXPECT_EQ(dish->gameObject().Parent(), nullptr);
    EXPECT_EQ(d.DishesOn("T1"), 1);
    EXPECT_EQ(Plays(*d.w.engine, names::ServeSound), 0);
    d.w.Step(3);
    EXPECT_TRUE(guest->GetComponent<game::Customer>()->IsEating()) << "the dish on the table feeds the customer";
    EXPECT_EQ(w._table.Get(), &d.Table("T2")) << "its own delivery's notice sends it to the next job";
    EXPECT_LT(Flat(Diner::Agent(w).destination(), d.Pos("take1")), 0.3f);
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T2").isFoodDelivered; }, 15));
    EXPECT_EQ(d.DishesOn("T2"), 1);
}

// The player serves T1 while the waiter is still walking to the counter. The waiter must drop that
// job without having taken a dish, and turn to the table that still waits.
TEST(Waiter, ThePlayerServingItsTableSendsItToAnotherJob) {
    Diner d;
    auto& player = *d.w.ById("player")->GetComponent<game::PlayerManager>();
    d.Seat("T1", "Burger");
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    ASSERT_EQ(w._table.Get(), &d.Table("T1"));

    d.MovePlayer({-1.2f, 0, 5.2f});
    ASSERT_TRUE(d.StepUntil([&] { return !player.collectedFood.empty(); }, 1));
    // The player waits away from the tables while T2 is seated. T2 must be waiting before T1 is
    // served, or the delivery notice would have no other job to offer.
    d.MovePlayer({5.5f, 0, -7});
    d.w.StepSeconds(0.4);
    d.Seat("T2", "Fries");
    d.MovePlayer({-2.2f, 0, 0.5f});
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 1));
    d.w.Step(3);
    EXPECT_EQ(w.collectedFood.Get(), nullptr) << "the waiter had not reached the counter yet";
    EXPECT_EQ(w._table.Get(), &d.Table("T2"));
    EXPECT_LT(Flat(Diner::Agent(w).destination(), d.Pos("take1")), 0.3f) << "its walk is redirected";
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T2").isFoodDelivered; }, 15));
    // One dish on each table shows that the waiter did not also bring a Burger to the table the
    // player had served.
    EXPECT_EQ(d.DishesOn("T1"), 1);
    EXPECT_EQ(d.DishesOn("T2"), 1);
}

// Two waiters may choose the same table, since a choice does not reserve it. What must hold is
// that the second dish is not set down there but kept for a later order.
TEST(Waiter, TwoWaitersNeverServeOneOrderTwice) {
    Diner d;
    d.Seat("T1", "Burger");
    Waiter& a = d.Hire({-0.6f, 0, -6});
    Waiter& b = d.Hire({0.6f, 0, -6});
    d.w.Step(2);
    ASSERT_EQ(a._table.Get(), &d.Table("T1"));
    ASSERT_EQ(b._table.Get(), &d.Table("T1")) << "both chose the one waiting table";
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 15));
    // The extra seconds give the slower waiter time to fetch its dish and to show that it does not
    // place it on the served table.
    d.w.StepSeconds(3);
    EXPECT_EQ(d.DishesOn("T1"), 1);
    // Either waiter may win the race, so the roles are read from who still has a dish. If neither
    // had one, `holder` would be `b` and the assertion below would stop the test.
    Waiter& holder = a.collectedFood ? a : b;
    Waiter& other = a.collectedFood ? b : a;
    ASSERT_NE(holder.collectedFood.Get(), nullptr) << "the slower one also fetched a Burger";
    EXPECT_EQ(other.collectedFood.Get(), nullptr);
    EXPECT_TRUE(Diner::Agent(holder).IsStopped()) << "nobody else ordered it: it waits where it is";
    EXPECT_FALSE(Diner::Walking(holder));

    d.Seat("T3", "Burger");
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T3").isFoodDelivered; }, 15)) << "the next Burger order gets it";
    EXPECT_EQ(holder.collectedFood.Get(), nullptr);
    EXPECT_EQ(d.DishesOn("T3"), 1);
    EXPECT_EQ(d.DishesOn("T1"), 1);
}

TEST(Waiter, WithNobodySeatedItRetriesEveryTwoSecondsWithoutStopping) {
    Diner d;
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    EXPECT_FALSE(Diner::Walking(w));
    EXPECT_EQ(w._table.Get(), nullptr);
    EXPECT_TRUE(w.IsInvoking(&Waiter::FindAvailableTable));
    // The walk is started directly, without a job. The 2.5 s that follow are longer than the retry
    // interval, so at least one failed look happens on the way.
    w.Go(d.Pos("T3"));
    d.w.StepSeconds(2.5);
    EXPECT_FALSE(Diner::Agent(w).IsStopped()) << "a failed look for work does not halt the walk";
    EXPECT_GT(Flat(w.transform().Position(), kDoor), 1.0f);
    EXPECT_TRUE(w.IsInvoking(&Waiter::FindAvailableTable));

    d.Seat("T2", "Fries");
    double seated = d.w.scene().time.time;
    ASSERT_TRUE(d.StepUntil([&] { return w._table.Get() != nullptr; }, 3));
    // The longest wait is one full retry interval plus the frame in which it falls due, about
    // 2.017 s. Here the order comes roughly 2.5 s after hiring and the next retry at roughly 4 s,
    // so the wait is near 1.5 s.
    EXPECT_LE(d.w.scene().time.time - seated, 2.0 + 1.0 / 60 + 1e-6);
    EXPECT_EQ(w._table.Get(), &d.Table("T2"));
    EXPECT_TRUE(Diner::Walking(w));
}

TEST(Waiter, AtTheCounterOnlyAFreeWaiterWhoseTableOrderedTheDishTakesIt) {
    enum class Setup { Free, Carrying, NoTable, OtherOrder };
    struct Case {
        const char* name;
        Setup setup;
        bool takes;
    } cases[] = {
        {"free, its table ordered the dish", Setup::Free, true},
        {"already carrying a dish", Setup::Carrying, false},
        {"no table yet", Setup::NoTable, false},
        {"its table ordered another dish", Setup::OtherOrder, false},
    };
    // A fresh Diner per case keeps a dish taken in one case from being absent in the next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Diner d;
        game::Food* burger = d.InSlot(0);
        game::Food* fries = d.InSlot(1);
        if (c.setup != Setup::NoTable) d.Seat("T1", c.setup == Setup::OtherOrder ? "Fries" : "Burger");
        // Standing at the Burger slot from its first physics step on.
        Waiter& w = d.Hire(d.Pos("take0"));
        // The job is assigned before the first step, so the case does not depend on the waiter's
        // own search for a table.
        if (c.setup != Setup::NoTable) w._table = &d.Table("T1");
        // Just the field is set; the Fries stay in their slot. That is enough to make the waiter
        // count as carrying when it meets the Burger.
        if (c.setup == Setup::Carrying) w.collectedFood = fries;
        d.w.StepSeconds(0.5);
        // Comparing two booleans covers both outcomes in one line. In the carrying case
        // `collectedFood` is the Fries, so the left side is false and matches `takes`.
        EXPECT_EQ(w.collectedFood.Get() == burger, c.takes);
        EXPECT_EQ(burger->gameObject().Parent() == &w.gameObject(), c.takes);
        // A taken dish can no longer be picked up, while a refused one must stay available to
        // others.
        EXPECT_EQ(burger->canPickUp, !c.takes);
        EXPECT_EQ(Plays(*d.w.engine, names::PickupSound), 0);
        EXPECT_EQ(Vibrations(*d.w.engine), 0);
    }
}

TEST(Waiter, ANoticeBeforeItsFirstJobChangesNothingAndItKeepsLooking) {
    Diner d;
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    // Several notices in a row, with no table ever assigned, check that the handler copes with a
    // null `_table` and does not cancel the pending retry.
    for (int i = 0; i < 3; ++i) game::GameEvents::current->FoodDelivered();
    d.w.Step();
    EXPECT_EQ(w._table.Get(), nullptr);
    EXPECT_FALSE(Diner::Walking(w));
    d.Seat("T3", "Burger");
    ASSERT_TRUE(d.StepUntil([&] { return w._table.Get() != nullptr; }, 2.5)) << "its own retry still finds work";
}

TEST(Waiter, ALateRetryForAnAlreadyDeliveredDishDoesNothing) {
    Diner d;
    d.Seat("T3", "Burger");
    Waiter& w = d.Hire(kDoor);
    ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 10));
    // Someone else serves T3 while the waiter holds its Burger: no other table wants one, so it
    // stops and will look again in 2 s.
    d.Table("T3").isFoodDelivered = true;
    // The waiter reacts inside this call: the stop is asserted below without a step in between.
    // The same holds for the second notice, which sets `_table` to T4 at once.
    game::GameEvents::current->FoodDelivered();
    double retryDue = d.w.scene().time.time + 2.0;
    ASSERT_TRUE(Diner::Agent(w).IsStopped());
    // A table right by the counter orders a Burger: the next notice sends the waiter there and
    // it delivers well before that retry falls due.
    d.Seat("T4", "Burger");
    game::GameEvents::current->FoodDelivered();
    ASSERT_EQ(w._table.Get(), &d.Table("T4"));
    ASSERT_TRUE(d.StepUntil([&] { return d.Table("T4").isFoodDelivered; }, 1.5));
    // The stale retry must still lie ahead by a margin, otherwise the rest of the test would not
    // exercise it.
    ASSERT_LT(d.w.scene().time.time, retryDue - 0.1);
    ASSERT_EQ(w.collectedFood.Get(), nullptr);

    w.Go(d.Pos("T2"));  // walking somewhere when the stale retry runs
    while (d.w.scene().time.time < retryDue + 0.1) d.w.Step();
    EXPECT_FALSE(Diner::Agent(w).IsStopped()) << "the stale retry must not halt an empty-handed waiter";
    // A finished job leaves `_table` pointing at the served table, and a look that finds nothing
    // does not clear it. A non-null `_table` therefore does not mean that work is pending.
    EXPECT_EQ(w._table.Get(), &d.Table("T4"));
}

// A waiter faces where it walks, to the counter and on to the table with the dish, however its
// agent comes (here with the rotation update off).
TEST(Waiter, FacesWhereItWalks) {
    using namespace testing_support;
    Json doc = ReadJson(Fixture("fixtures/diner.json"));
    (*ComponentOf(doc["templates"]["Waiter"], "NavMeshAgent"))["updateRotation"] = false;
    // Declared before the Diner, so the file exists when the scene is loaded and is removed only
    // after the Diner has been destroyed.
    SceneFile scene("waiter-facing", doc);
    Diner d(scene.Path(), 1);
    d.Seat("T1", "Burger");
    Waiter& w = d.Hire(kDoor);
    // Starting turned aside means that the waiter has to turn by itself; a good starting angle
    // cannot pass for facing its way.
    w.transform().SetRotation(eng::Quat::Euler(0, 90, 0));  // facing neither the counter nor the table
    d.w.Step();
    EXPECT_GT(FacingItsWay(d.w, Diner::Agent(w), [&] { return d.Table("T1").isFoodDelivered; }, 20), 0.85f);
    EXPECT_TRUE(d.Table("T1").isFoodDelivered);
}

}  // namespace

namespace {

using game::Waiter;
using testing_support::Diner;

// The taking point lies inside the dish's zone: a waiter that gets the job while it already
// stands there takes the dish without stepping out and back in.
TEST(Waiter, AlreadyStandingInTheDishsZoneWhenTheJobComesItTakesTheDish) {
    Diner d;
    Waiter& w = d.Hire(d.Pos("take0"));
    // Half a second is well short of the two-second retry, so the waiter is already inside the
    // zone, without a job, when the order arrives. Entering the zone can then not be what triggers
    // the taking.
    d.w.StepSeconds(0.5);  // in the zone, refused: no job yet
    game::Food* burger = d.InSlot(0);
    ASSERT_NE(burger, nullptr);
    ASSERT_EQ(w.collectedFood.Get(), nullptr);
    d.Seat("T1", "Burger");
    ASSERT_TRUE(d.StepUntil([&] { return w._table.Get() != nullptr; }, 2.5)) << "its retry takes the job";
    EXPECT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() == burger; }, 1)) << "never took the dish it stands in";
    EXPECT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 10));
}

}  // namespace

// Decision rules of a waiter that nothing else would notice breaking.
namespace {

using game::Waiter;
using testing_support::Diner;
using testing_support::Flat;

TEST(WaiterRules, TheJobIsDrawnAtRandomAmongTheWaitingTables) {
    const char* ids[] = {"T1", "T2", "T3", "T4"};
    std::map<std::string, int> chosen;
    // Each seed gives one first choice in a new Diner, and the fixed range of seeds avoids a
    // different sample on each run.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Diner d(seed);
        for (const char* t : ids) d.Seat(t, "Burger");
        Waiter& w = d.Hire(kDoor);
        d.w.Step();
        ASSERT_NE(w._table.Get(), nullptr);
        for (const char* t : ids)
            if (w._table.Get() == &d.Table(t)) ++chosen[t];
    }
    // 40 draws among 4 tables: each comes up, none nearly always.
    for (const char* t : ids) {
        // An even split would be 40 / 4 = 10 per table, and 4 to 18 leaves room for chance.
        // Indexing the map yields 0 for a table that was never drawn, so such a table fails here
        // and is not passed over.
        EXPECT_GE(chosen[t], 4) << t;
        EXPECT_LE(chosen[t], 18) << t;
    }
}

TEST(WaiterRules, InactiveTablesAreNeverChosen) {
    Diner d;
    d.Seat("T1", "Burger");
    d.w.ById("T1")->SetActive(false);
    Waiter& w = d.Hire(kDoor);
    // Long enough for the first look and one retry, so both have to skip the hidden table although
    // its order stands.
    d.w.StepSeconds(2.5);
    EXPECT_EQ(w._table.Get(), nullptr);
    d.w.ById("T1")->SetActive(true);
    EXPECT_TRUE(d.StepUntil([&] { return w._table.Get() == &d.Table("T1"); }, 2.5)) << "found by the next scan once shown";
}

TEST(WaiterRules, OfSeveralSlotsHoldingTheOrderItGoesToTheLastOnesTakingPoint) {
    using namespace testing_support;
    Json doc = ReadJson(Fixture("fixtures/diner.json"));
    // A second Burger kind in slot 1, with slot 1's index.
    Json burger2 = doc["templates"]["Burger"];
    // Apart from the object's name and `foodIndex` the copy keeps the Food data of the Burger, so
    // both slots answer to an order for "Burger".
    burger2["name"] = "Burger2";
    (*ComponentOf(burger2, "Food"))["foodIndex"] = 1;
    doc["templates"]["Burger2"] = burger2;
    (*ComponentOf(*ObjectById(doc, "counter"), "FoodSpawner"))["food"][1] = Json{{"template", "Burger2"}};
    SceneFile scene("two-burgers", doc);
    Diner d(scene.Path(), 1);
    d.Seat("T3", "Burger");
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    ASSERT_EQ(w._table.Get(), &d.Table("T3"));
    // Slots 0 and 1 both match, and the later match replaces the earlier one, so the target is
    // take1 and not take0.
    EXPECT_LT(Flat(Diner::Agent(w).destination(), d.Pos("take1")), 0.3f);
}

// The slot a dish sits in is where its template is in the counter's list, whatever index the
// template itself was written with.
TEST(WaiterRules, ADishTemplateMovedToAnotherSlotSendsTheWaiterToThatSlot) {
    using namespace testing_support;
    // The two templates trade places in the list but keep the index written in each, so list
    // position and written index disagree.
    Json doc = ReadJson(Fixture("fixtures/diner.json"));
    (*ComponentOf(*ObjectById(doc, "counter"), "FoodSpawner"))["food"] =
        Json::array({Json{{"template", "Fries"}}, Json{{"template", "Burger"}}});
    SceneFile scene("swapped-slots", doc);
    Diner d(scene.Path(), 1);
    d.Seat("T3", "Burger");
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    ASSERT_EQ(w._table.Get(), &d.Table("T3"));
    EXPECT_LT(Flat(Diner::Agent(w).destination(), d.Pos("take1")), 0.3f);
}

TEST(WaiterRules, ItDeliversOnlyAtItsOwnTable) {
    Diner d;
    d.Seat("T1", "Burger");
    Waiter& w = d.Hire(d.Pos("take0"));
    ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 1));
    // Seated only after the dish was taken, so the waiter's job is certain to be T1.
    d.Seat("T2", "Burger");
    // Passing through another table's zone that ordered the same dish.
    Diner::Agent(w).Warp({3.5f, 0, 0.2f});
    d.w.Step(5);
    EXPECT_FALSE(d.Table("T2").isFoodDelivered);
    EXPECT_NE(w.collectedFood.Get(), nullptr);
    EXPECT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 10));
    EXPECT_EQ(d.DishesOn("T2"), 0);
    EXPECT_EQ(d.DishesOn("T1"), 1);
}

// Runs both halves of a job, the way to the counter and the way to the table, because a notice is
// handled differently with and without a dish in hand.
TEST(WaiterRules, ANoticeChangesNothingWhileItsTableStillWaits) {
    for (bool carrying : {false, true}) {
        SCOPED_TRACE(carrying ? "carrying its dish" : "fetching");
        Diner d;
        d.Seat("T3", "Burger");
        Waiter& w = d.Hire(carrying ? d.Pos("take0") : kDoor);
        if (carrying) {
            ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 1));
        }
        d.w.Step();
        ASSERT_EQ(w._table.Get(), &d.Table("T3"));
        eng::Vec3 heading = Diner::Agent(w).destination();
        // Others wait too, one of them for the same dish.
        d.Seat("T1", "Burger");
        d.Seat("T2", "Fries");
        d.Seat("T4", "Burger");
        // Repetition rules out luck. If each notice drew again among the four waiting tables, T3
        // would survive six draws once in 4096; among the three Burger tables open to a carrying
        // waiter, once in 729.
        for (int i = 0; i < 6; ++i) {
            game::GameEvents::current->FoodDelivered();
            d.w.Step();
            EXPECT_EQ(w._table.Get(), &d.Table("T3"));
            EXPECT_LT(Flat(Diner::Agent(w).destination(), heading), 0.01f);
        }
    }
}

TEST(WaiterRules, ADishTakenForATableServedMeanwhileWaitsForTheNextOrder) {
    Diner d;
    d.Seat("T3", "Burger");
    Waiter& w = d.Hire(kDoor);
    d.w.Step(2);
    ASSERT_EQ(w._table.Get(), &d.Table("T3"));
    // Served by someone else while the waiter walks to the counter; nobody else waits, so it
    // walks on to the old taking point and takes the Burger there (T3 still shows the order).
    d.Table("T3").isFoodDelivered = true;
    // No other table waits at this point, so the notice offers no replacement and the old walk to
    // the counter goes on.
    game::GameEvents::current->FoodDelivered();
    ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 10));
    d.w.Step();
    EXPECT_TRUE(Diner::Agent(w).IsStopped()) << "no table wants the dish: it waits where it is";
    EXPECT_FALSE(Diner::Walking(w));
    // T3 was marked as served by hand and has no dish on it, so a count of zero after this second
    // shows that the waiter did not set its Burger down there.
    d.w.StepSeconds(1);
    EXPECT_EQ(d.DishesOn("T3"), 0);
    d.Seat("T1", "Burger");
    EXPECT_TRUE(d.StepUntil([&] { return d.Table("T1").isFoodDelivered; }, 12)) << "its retry finds the next order";
}

TEST(WaiterRules, ARetryFallingDueWhileCarryingPassesOverEveryTable) {
    Diner d;
    Waiter& w = d.Hire(d.Pos("take0"));
    d.w.Step(2);  // nobody seated: a retry is due 2 s after its first frame
    ASSERT_TRUE(w.IsInvoking(&Waiter::FindAvailableTable));
    // Measured after two frames, so it lies slightly later than the real due time; stepping past
    // it is sure to include the retry.
    double due = d.w.scene().time.time + 2.0;
    d.w.StepSeconds(0.5);
    d.Seat("T3", "Burger");
    // Called directly to hand out the job before the retry falls due. The scheduled retry stays
    // pending, which is the situation under test.
    w.FindAvailableTable();
    ASSERT_EQ(w._table.Get(), &d.Table("T3"));
    ASSERT_TRUE(d.StepUntil([&] { return w.collectedFood.Get() != nullptr; }, 1));
    d.Seat("T2", "Fries");  // a job it could take if it were free
    d.w.Step();
    eng::Vec3 heading = Diner::Agent(w).destination();
    while (d.w.scene().time.time < due + 0.05) d.w.Step();
    ASSERT_NE(w.collectedFood.Get(), nullptr) << "still on its way to T3";
    EXPECT_EQ(w._table.Get(), &d.Table("T3"));
    // The walking state and the agent's stop are separate: a failed look clears the first but
    // leaves the agent moving towards its destination.
    EXPECT_FALSE(Diner::Walking(w)) << "the retry found nothing";
    EXPECT_FALSE(Diner::Agent(w).IsStopped()) << "and did not halt the walk";
    EXPECT_LT(Flat(Diner::Agent(w).destination(), heading), 0.01f);
    // A look that finds nothing schedules the next one, which is how the waiter can still reach T2
    // later.
    EXPECT_TRUE(w.IsInvoking(&Waiter::FindAvailableTable));
    EXPECT_TRUE(d.StepUntil([&] { return d.Table("T3").isFoodDelivered; }, 10));
    EXPECT_TRUE(d.StepUntil([&] { return w._table.Get() == &d.Table("T2"); }, 3)) << "then the next job";
}

}  // namespace
