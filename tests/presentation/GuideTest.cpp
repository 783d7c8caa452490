#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "names/SaveKeys.h"
#include "economy/WaiterSpawner.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "player/CameraFollow.h"
#include "player/PlayerManager.h"
#include "presentation/Guide.h"
#include "tests/support/SaveFile.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::SaveFile;
using testing_support::Source;
using testing_support::TestWorld;

// The shipped restaurant: its guide points at the counter, the first pad and the tables.
struct Shipped {
    explicit Shipped(const std::string& save = ":memory:") : w(Source("scenes/default.json"), save) { w.Step(); }
    game::Guide& Guide() { return *w.scene().FindFirst<game::Guide>(); }
    eng::GameObject& Arrow() { return *w.ById("guide-arrow"); }
    eng::GameObject& Player() { return *w.ById("player"); }
    game::GameManager& Ledger() { return *w.scene().FindFirst<game::GameManager>(); }
    std::string Notice() { return w.ById("notice-text")->GetComponent<eng::UiText>()->text; }
    bool NoticeShown() { return w.ById("notice-panel")->ActiveSelf(); }
    // The arrow stands over `at` (it bobs and turns, so only x and z are fixed).
    void ExpectArrowOver(eng::Vec3 at) {
        ASSERT_TRUE(Arrow().ActiveSelf());
        EXPECT_NEAR(Arrow().transform.Position().x, at.x, 1e-3f);
        EXPECT_NEAR(Arrow().transform.Position().z, at.z, 1e-3f);
        EXPECT_GT(Arrow().transform.Position().y, at.y + 1.0f);
    }
    void SetMoney(int amount) {
        Ledger().collectedMoney = amount;
        Ledger().ShowAndSave();
    }
    TestWorld w;
};

TEST(Guide, LeadsANewPlayerThroughPickUpServeCollectAndPayAndNeverAgain) {
    SaveFile save("guide");
    {
        Shipped s(save.Path());
        s.w.StepSeconds(0.5);
        EXPECT_EQ(s.Guide().Goal(), s.Guide().pickUpText);
        EXPECT_TRUE(s.w.ById("goal-window")->ActiveSelf());
        EXPECT_EQ(s.w.ById("goal-text")->GetComponent<eng::UiText>()->text, s.Guide().pickUpText);
        s.ExpectArrowOver(s.w.ById("room1-counter")->transform.Position());

        // Walk to the counter's taking point: a dish jumps on the stack, the goal is to serve.
        auto* manager = s.Player().GetComponent<game::PlayerManager>();
        s.Player().transform.SetPosition(s.w.ById("room1-counter/take0")->transform.Position());
        ASSERT_TRUE(s.w.StepUntil([&] { return !manager->collectedFood.empty(); }, 5));
        s.Player().transform.SetPosition({0, 0, 2.5});
        s.w.Step(2);
        EXPECT_EQ(s.Guide().Goal(), s.Guide().serveText);

        // Money enough for the first pad: pay there.
        game::BuyPoint* pad = s.w.ById("bp-table4")->GetComponent<game::BuyPoint>();
        s.SetMoney(pad->purchaseAmount);
        s.w.Step();
        EXPECT_EQ(s.Guide().Goal(), s.Guide().payText);
        s.ExpectArrowOver(pad->transform().Position());

        // Paying it ends the lesson for good, with a notice of what it opened.
        s.Player().transform.SetPosition(pad->transform().Position());
        ASSERT_TRUE(s.w.StepUntil([&] { return s.Guide().TutorialDone(); }, 5));
        s.w.Step();
        EXPECT_TRUE(s.NoticeShown());
        EXPECT_EQ(s.Notice(), s.Guide().newTableText);
        EXPECT_FALSE(s.w.ById("goal-window")->ActiveSelf());
        EXPECT_TRUE(s.w.engine->Store().HasKey(game::Guide::GuideDoneKey));
    }
    // Restart: no goal line; the arrow shows only where the money buys something.
    {
        Shipped s(save.Path());
        s.w.Step(3);
        EXPECT_TRUE(s.Guide().TutorialDone());
        EXPECT_FALSE(s.w.ById("goal-window")->ActiveSelf());
        EXPECT_FALSE(s.Arrow().ActiveSelf());
        // 150 covers the 40 of walking speed's first level, the cheapest thing: the upgrades button.
        s.SetMoney(150);
        s.w.Step();
        EXPECT_FALSE(s.Arrow().ActiveSelf());
        EXPECT_TRUE(s.w.ById("upgrades-marker")->ActiveSelf());
        s.w.engine->Store().SetInt(game::keys::MoneyKey, 0);
        testing_support::MarkEverythingUpgraded(s.w.engine->Store());
    }
    Shipped s(save.Path());
    s.w.Step(3);
    s.SetMoney(150);
    s.w.Step();
    // With every upgrade bought, 150 covers the 120 table, not the 200 waiter pad nor the 600 room.
    EXPECT_FALSE(s.w.ById("upgrades-marker")->ActiveSelf());
    s.ExpectArrowOver(s.w.ById("bp-table5")->transform.Position());
}

TEST(Guide, NotesOnTheFloorComeBeforePaying) {
    Shipped s;
    s.SetMoney(1000);
    s.w.Step();
    EXPECT_EQ(s.Guide().Goal(), s.Guide().payText);
    // A note lying on the floor, as a customer leaves it.
    eng::GameObject* note = s.w.scene().CreateObject("Note");
    note->tag = "Money";
    note->transform.SetPosition({-2, 0.5f, -5});
    s.w.Step();
    EXPECT_EQ(s.Guide().Goal(), s.Guide().collectText);
    s.ExpectArrowOver({-2, 0, -5});
    s.w.scene().Destroy(note);
    s.w.Step(2);
    EXPECT_EQ(s.Guide().Goal(), s.Guide().payText);
}

TEST(Guide, AnnouncesANewRoomAndAHireAndShowsTheRoom) {
    Shipped s;
    s.w.Key('m');
    s.w.Step();
    game::BuyPoint* area = s.w.ById("bp-area2")->GetComponent<game::BuyPoint>();
    ASSERT_TRUE(area);
    s.Player().transform.SetPosition(area->transform().Position());
    ASSERT_TRUE(s.w.StepUntil([&] { return !s.w.ById("bp-area2"); }, 15));
    s.w.Step();
    EXPECT_EQ(s.Notice(), s.Guide().newRoomText);
    // The camera turns to the new room for a moment, then comes back to the player.
    s.w.StepSeconds(1.0);
    eng::GameObject& camera = *s.w.ById("camera");
    EXPECT_GT(camera.transform.Position().x, 7.0f);
    s.w.StepSeconds(3.0);
    EXPECT_LT(camera.transform.Position().x, 7.0f);

    // Open the first hiring spot and hire there.
    s.Player().transform.SetPosition({0, 0, 2.5});
    s.w.Step(2);
    game::BuyPoint* spotPad = s.w.ById("bp-waiter1")->GetComponent<game::BuyPoint>();
    s.Player().transform.SetPosition(spotPad->transform().Position());
    ASSERT_TRUE(s.w.StepUntil([&] { return !s.w.ById("bp-waiter1"); }, 15));
    s.w.StepSeconds(2);
    auto* spot = s.w.ById("room1waiter-spot")->GetComponent<game::WaiterSpawner>();
    spot->SpawnWaiter();
    s.w.Step(2);
    EXPECT_EQ(s.Notice(), s.Guide().waiterHiredText);
    EXPECT_TRUE(s.NoticeShown());
}

}  // namespace

namespace {

// Carrying dishes, the arrow goes to a seated customer who ordered one of them; when nobody
// seated ordered any, to the nearest bin, and with no bin in the scene nowhere (never to a
// customer whose order is not carried).
TEST(Guide, CarriedDishesLeadToACustomerWhoOrderedOneElseToTheBin) {
    struct Case {
        const char* name;
        bool bins;
        bool oneWantsBurger;
        const char* arrowOver;  // scene id, "" for no arrow
    } cases[] = {
        {"an order carried", true, true, "table"},
        {"nothing carried is ordered", true, false, "room1-bin"},
        {"nothing ordered and no bin", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shipped s;
        if (!c.bins)
            for (const char* bin : {"room1-bin", "room2-bin"}) s.w.ById(bin)->SetActive(false);
        std::vector<game::Table*> seated;
        ASSERT_TRUE(s.w.StepUntil([&] {
            seated.clear();
            for (game::Table* t : s.w.scene().FindAll<game::Table>())
                if (t->isCustomerSit) seated.push_back(t);
            return seated.size() == 3;
        }, 20));
        auto* manager = s.Player().GetComponent<game::PlayerManager>();
        s.Player().transform.SetPosition(s.w.ById("room1-counter/take0")->transform.Position());  // the burgers
        ASSERT_TRUE(s.w.StepUntil([&] { return !manager->collectedFood.empty(); }, 5));
        s.Player().transform.SetPosition({0, 0, 2.5});
        for (game::Table* t : seated) t->orderedFoodName = "Fries";
        if (c.oneWantsBurger) seated[1]->orderedFoodName = "Burger";
        s.w.Step(2);
        if (std::string(c.arrowOver).empty()) {
            EXPECT_FALSE(s.Arrow().ActiveSelf());
            EXPECT_EQ(s.Guide().Goal(), s.Guide().serveText);
        } else if (std::string(c.arrowOver) == "table") {
            s.ExpectArrowOver(seated[1]->transform().Position());
            EXPECT_EQ(s.Guide().Goal(), s.Guide().serveText);
        } else {
            s.ExpectArrowOver(s.w.ById(c.arrowOver)->transform.Position());
            EXPECT_EQ(s.Guide().Goal(), s.Guide().binText);
        }
    }
}

// Once every pad is paid, a hiring spot at its cap is never pointed at, whatever the money,
// and its menu says "Team full" instead of offering a button.
TEST(Guide, AFullHiringSpotIsNeverPointedAtAndSaysSo) {
    struct Case {
        const char* name;
        int hiredAtSpot1;
        bool arrowOverSpot1;
    } cases[] = {{"room for one more", 2, true}, {"full", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile save(std::string("guide-full-") + (c.arrowOverSpot1 ? "open" : "full"));
        save.Seed([&](eng::KeyValueStore& store) {
            testing_support::MarkEverythingPaid(store);
            testing_support::MarkEverythingUpgraded(store);
            store.SetString(game::Guide::GuideDoneKey, "");
            store.SetInt(game::keys::PerSpot(1, game::keys::WaitersHiredSuffix), c.hiredAtSpot1);
            store.SetInt(game::keys::PerSpot(2, game::keys::WaitersHiredSuffix), 3);
            // The cashiers' spots full too, so spot 1 is the only one left to point at.
            store.SetInt(game::keys::PerSpot(11, game::keys::WaitersHiredSuffix), 2);
            store.SetInt(game::keys::PerSpot(12, game::keys::WaitersHiredSuffix), 2);
        });
        Shipped s(save.Path());
        s.SetMoney(100000);
        s.Player().transform.SetPosition({0, 0, -6});
        s.w.Step(3);
        eng::GameObject* spot = s.w.ById("room1waiter-spot");
        if (c.arrowOverSpot1) s.ExpectArrowOver(spot->transform.Position());
        else EXPECT_FALSE(s.Arrow().ActiveSelf());
        // Standing on the spot opens its menu.
        s.Player().transform.SetPosition(spot->transform.Position());
        s.w.Step(3);
        EXPECT_TRUE(s.w.ById("room1hire-menu")->ActiveSelf());
        EXPECT_EQ(s.w.ById("room1hire-menu/full")->ActiveSelf(), !c.arrowOverSpot1);
        EXPECT_EQ(s.w.ById("room1hire-menu/button")->ActiveSelf(), c.arrowOverSpot1);
    }
}

}  // namespace

namespace {

// With upgrades in the scene, the guide's marker at the upgrades button shows when an upgrade
// is the cheapest thing the money covers, and the arrow then stands down.
TEST(Guide, TheUpgradesButtonIsMarkedWhenAnUpgradeIsTheCheapestThingCovered) {
    struct Case {
        const char* name;
        int money;
        int walkLevels;  // bought before (10, then 30)
        bool panelOpen;
        bool marker;
        bool arrowOverPad;  // the pad costs 40
    } cases[] = {
        {"nothing covered", 5, 0, false, false, false},
        {"only an upgrade covered", 11, 0, false, true, false},
        {"an upgrade cheaper than the pad", 45, 0, false, true, false},
        {"the pad cheaper than every upgrade covered", 45, 2, false, false, true},
        {"the panel already open", 11, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile save("guide-upgrades");
        save.Seed([&](eng::KeyValueStore& store) {
            store.SetString(game::Guide::GuideDoneKey, "");
            store.SetInt("upgrade_walk", c.walkLevels);
            // Every other upgrade dearer than the pad: bought up to a level past 40.
            store.SetInt("upgrade_hands", 2);
            store.SetInt("upgrade_income", 2);
            store.SetInt("upgrade_waiters", 2);
            store.SetInt("upgrade_kitchen", 1);
        });
        TestWorld w(Source("tests/economy/fixtures/upgrades.json"), save.Path());
        w.Step();
        auto* upgrades = w.scene().FindFirst<game::Upgrades>();
        if (c.panelOpen) upgrades->OpenPanel();
        w.scene().FindFirst<game::GameManager>()->collectedMoney = c.money;
        w.Step(2);
        EXPECT_EQ(w.ById("upgrades-marker")->ActiveSelf(), c.marker);
        eng::GameObject& arrow = *w.ById("guide-arrow");
        EXPECT_EQ(arrow.ActiveSelf(), c.arrowOverPad);
        if (c.arrowOverPad) {
            EXPECT_NEAR(arrow.transform.Position().x, w.ById("bp-decor")->transform.Position().x, 1e-3f);
        }
    }
}

}  // namespace
