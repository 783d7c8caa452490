// Upgrades: what each one changes, what it costs, the panel's rows, saved levels, and the
// loader refusing a bad upgrade with its JSON path.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/audio/AudioClips.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/RectElement.h"
#include "names/SceneNames.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "player/PlayerController.h"
#include "player/PlayerManager.h"
#include "presentation/GameSounds.h"
#include "presentation/UpgradeRow.h"
#include "staff/Waiter.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

namespace {

using game::Upgrades;
using testing_support::Fixture;
using testing_support::Json;
using testing_support::SaveFile;
using testing_support::TestWorld;

const std::string kScene = Fixture("fixtures/upgrades.json");

// These values are positions in the fixture's upgrades list and go straight to Buy, Level and Row,
// so their order must follow the scene file.
enum Index { kWalk, kHands, kIncome, kWaiters, kKitchen };

// A running shop scene with shortcuts to the objects the tests read. The accessors look their
// object up on each call and dereference it, so a missing id or component crashes the test instead
// of failing an expectation.
struct Shop {
    // The single step lets the components start, so saved levels are already applied when a test
    // takes its first reading.
    explicit Shop(const std::string& save = ":memory:") : w(kScene, save) { w.Step(); }

    Upgrades& Up() { return *w.scene().FindFirst<Upgrades>(); }
    game::GameManager& Ledger() { return *w.scene().FindFirst<game::GameManager>(); }
    game::PlayerManager& Player() { return *w.ById("player")->GetComponent<game::PlayerManager>(); }
    float Speed() { return w.ById("player")->GetComponent<game::PlayerController>()->speed; }
    game::FoodSpawner& Counter() { return *w.ById("counter")->GetComponent<game::FoodSpawner>(); }
    // Replaces the total instead of adding to it, so what remains afterwards is exactly money
    // minus the price, or money unchanged when nothing was bought.
    void Buy(int i, int money) {
        Ledger().collectedMoney = money;
        Up().Buy(i);
    }

    TestWorld w;
};

TEST(Upgrades, EachLevelSetsWhatItChanges) {
    // The reader returns double so that int fields, float fields and the multiplier fit one table.
    // The expected numbers, such as 7.5 and 1.5, are exact in binary, which lets float readings
    // pass the strict comparison.
    struct Case {
        Index upgrade;
        std::function<double(Shop&)> read;
        double before, level1, level2;
    } cases[] = {
        {kWalk, [](Shop& s) { return s.Speed(); }, 5, 6, 7.5},
        {kHands, [](Shop& s) { return s.Player().stackCapacity; }, 0, 4, 6},
        {kIncome, [](Shop& s) { return s.Player().noteValue; }, 2, 3, 4},
        {kKitchen, [](Shop& s) { return s.Counter().refillSeconds; }, 0, 1, 0},
        {kWaiters, [](Shop& s) { return Upgrades::Multiplier(s.w.scene(), game::WaiterSpeedMultiplier); }, 1, 1.5, 2},
    };
    for (auto& c : cases) {
        // A new shop per row, so the first reading is the value before any upgrade.
        Shop s;
        EXPECT_DOUBLE_EQ(c.read(s), c.before) << c.upgrade;
        // 1000 covers every price in the fixture, so a level that stays put here is not a matter
        // of money.
        s.Buy(c.upgrade, 1000);
        EXPECT_DOUBLE_EQ(c.read(s), c.level1) << c.upgrade;
        s.Buy(c.upgrade, 1000);
        EXPECT_DOUBLE_EQ(c.read(s), c.level2) << c.upgrade;
        EXPECT_EQ(s.Up().Level(c.upgrade), 2);
    }
}

TEST(Upgrades, ABoughtLevelCostsItsPriceAndNothingIsBoughtShortOrPastTheTop) {
    Shop s;
    // The first walking level costs 10, so 9 buys nothing and nothing is taken.
    s.Buy(kWalk, 9);
    EXPECT_EQ(s.Up().Level(kWalk), 0);
    EXPECT_EQ(s.Ledger().collectedMoney, 9);
    // 25 - 10 = 15, and the same 15 has to be in the store.
    s.Buy(kWalk, 25);
    EXPECT_EQ(s.Up().Level(kWalk), 1);
    EXPECT_EQ(s.Ledger().collectedMoney, 15);
    EXPECT_EQ(s.w.engine->Store().GetInt("money", -1), 15);
    // The second level costs 30, the whole total: having exactly the price is enough. That is the
    // top level, so NextPrice answers -1 from here on.
    s.Buy(kWalk, 30);
    EXPECT_EQ(s.Ledger().collectedMoney, 0);
    EXPECT_EQ(s.Up().NextPrice(kWalk), -1);
    s.Buy(kWalk, 500);
    EXPECT_EQ(s.Up().Level(kWalk), 2);
    EXPECT_EQ(s.Ledger().collectedMoney, 500);
    // Walking is at its top, so its -1 must not count as a price that 11 covers. The next cheapest
    // is the hands upgrade, which 11 does not reach and 13 does.
    EXPECT_EQ(s.Up().CheapestCovered(11), -1);
    EXPECT_EQ(s.Up().CheapestCovered(13), kHands);
}

// A note collected with the income upgrade adds the raised value, the note's own count kept.
TEST(Upgrades, IncomeRaisesWhatACollectedNoteAdds) {
    Shop s;
    // The first income level costs exactly 14, so counting starts from zero and the note's 3
    // stands alone.
    s.Buy(kIncome, 14);
    ASSERT_EQ(s.Ledger().collectedMoney, 0);
    // A lone note, touched by the player.
    eng::GameObject* note = s.w.scene().CreateObject("Note");
    note->tag = game::names::MoneyTag;
    auto* zone = note->AddComponent<eng::BoxCollider>();
    // Calls the trigger handler directly, so the test does not depend on placing the note where
    // the player would touch it.
    s.Player().OnTriggerEnter(*zone);
    s.w.Step(3);
    EXPECT_EQ(s.Ledger().collectedMoney, 3);
}

TEST(Upgrades, WaiterSpeedScalesWaitersHiredBeforeAndAfter) {
    Shop s;
    auto& spot = *s.w.ById("spot1")->GetComponent<game::WaiterSpawner>();
    // Pays for the first waiter exactly. The second costs 100, which is why the total is set again
    // further down.
    s.Ledger().collectedMoney = 50;
    spot.SpawnWaiter();
    s.w.Step(2);
    // Collects the agents anew on each call, since the number of waiters grows during the test.
    auto speeds = [&] {
        std::vector<float> v;
        for (game::Waiter* w : s.w.All<game::Waiter>()) v.push_back(w->GetComponent<eng::NavMeshAgent>()->speed);
        return v;
    };
    EXPECT_EQ(speeds(), std::vector<float>{3.5f});
    s.Buy(kWaiters, 16);
    // The waiter already at work goes from 3.5 to 5.25 without being hired again.
    EXPECT_EQ(speeds(), std::vector<float>{3.5f * 1.5f});
    s.Ledger().collectedMoney = 100;
    spot.SpawnWaiter();
    s.w.Step(2);
    // The new waiter starts at 5.25 too, and the earlier one is not multiplied a second time to
    // 7.875.
    EXPECT_EQ(speeds(), (std::vector<float>{3.5f * 1.5f, 3.5f * 1.5f}));
}

// The faster kitchen: a taken dish's slot stays empty for the refill time, then fills.
TEST(Upgrades, TheKitchenRefillsASlotAfterItsTime) {
    Shop s;
    // The first kitchen level sets refillSeconds to 1, which is the time measured below.
    s.Buy(kKitchen, 18);
    auto dishes = [&] {
        int n = 0;
        for (eng::GameObject* c : s.w.ById("counter")->Children()) n += c->GetComponent<game::Food>() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(dishes(), 2);
    // The player is put one unit below the dish's spawn point, within reach of that slot.
    s.w.ById("player")->transform.SetPosition(s.w.ById("spawn0")->transform.Position() - eng::Vec3{0, 1, 0});
    ASSERT_TRUE(s.w.StepUntil([&] { return !s.Player().collectedFood.empty(); }, 2));
    ASSERT_TRUE(s.w.StepUntil([&] { return dishes() == 1; }, 2));
    // The clock starts when the counter is seen one dish short, not when the player gets the dish.
    const double taken = s.w.Time();
    ASSERT_TRUE(s.w.StepUntil([&] { return dishes() == 2; }, 3));
    // The wide tolerance accepts 0.3 to 1.7 seconds; it tells a refill after about a second from
    // one that is immediate.
    EXPECT_NEAR(s.w.Time() - taken, 1.0, 0.7);
}

TEST(Upgrades, ThePanelHasARowPerUpgradeAndItsButtonBuys) {
    Shop s;
    // 15 lies between the prices of two rows: it covers walking at 10 and income at 14 but not the
    // waiters at 16, so both button states appear at once.
    s.Ledger().collectedMoney = 15;
    s.Up().OpenPanel();
    s.w.Step();
    ASSERT_TRUE(s.Up().PanelOpen());
    const game::UpgradeRow* walk = s.Up().Row(kWalk);
    const game::UpgradeRow* kitchen = s.Up().Row(kKitchen);
    // Stops here if a row is missing, since the checks below dereference both.
    ASSERT_TRUE(walk && kitchen);
    EXPECT_EQ(walk->nameText->Text(), "Walking speed");
    EXPECT_EQ(walk->levelText->Text(), "Level 0/2");
    EXPECT_EQ(walk->priceText->Text(), "$10");
    EXPECT_TRUE(walk->buyButton->interactable);
    EXPECT_TRUE(s.Up().Row(kIncome)->buyButton->interactable);
    EXPECT_FALSE(s.Up().Row(kWaiters)->buyButton->interactable);
    // Rows stack downward, one spacing apart.
    const float dy = walk->gameObject().GetComponent<eng::RectElement>()->ScreenPosition().y -
                     kitchen->gameObject().GetComponent<eng::RectElement>()->ScreenPosition().y;
    // Walking is row 0 and the kitchen row 4, so four spacings of 150 lie between them. The
    // difference is positive because screen y grows upward.
    EXPECT_FLOAT_EQ(dy, 4 * 150);
    EXPECT_TRUE(walk->buyButton.Get()->Press());
    EXPECT_EQ(s.Up().Level(kWalk), 1);
    EXPECT_EQ(walk->levelText->Text(), "Level 1/2");
    EXPECT_EQ(walk->priceText->Text(), "$30");
    // Buying left 15 - 10 = 5, less than the 30 now asked, so the same press also has to switch
    // the button off.
    EXPECT_FALSE(walk->buyButton->interactable);
    s.Buy(kWalk, 30);
    EXPECT_EQ(walk->priceText->Text(), "MAX");
    EXPECT_TRUE(s.w.ById("upgrades-close")->GetComponent<eng::UiButton>()->Press());
    EXPECT_FALSE(s.Up().PanelOpen()) << "the close button closes without a binding of its own";
}

TEST(Upgrades, BoughtLevelsAreSavedAndAppliedAgainAtStart) {
    SaveFile save("upgrades");
    {
        // The inner scope ends the first shop before the second one opens the same save file.
        Shop s(save.Path());
        s.Buy(kWalk, 10);
        s.Buy(kIncome, 14);
        s.Buy(kWaiters, 16);
        // The second waiter level costs 48, so this upgrade returns at level 2 and the others at
        // level 1 or 0; a mix-up between keys would show.
        s.Buy(kWaiters, 48);
    }
    Shop s(save.Path());
    EXPECT_EQ(s.Up().Level(kWalk), 1);
    EXPECT_EQ(s.Up().Level(kHands), 0);
    EXPECT_FLOAT_EQ(s.Speed(), 6);
    EXPECT_EQ(s.Player().noteValue, 3);
    EXPECT_FLOAT_EQ(Upgrades::Multiplier(s.w.scene(), game::WaiterSpeedMultiplier), 2);
    // The row is filled in from the saved level although the panel was not opened in this run.
    EXPECT_EQ(s.Up().Row(kWalk)->levelText->Text(), "Level 1/2");
}

TEST(Upgrades, ASavedLevelOutsideTheListIsHeldInside) {
    SaveFile save("upgrades-range");
    save.Seed([](eng::KeyValueStore& st) {
        // The fixture has two walking levels, so 9 comes down to 2 and its speed of 7.5. The
        // negative level for the hands becomes 0 and leaves the field at its scene value.
        st.SetInt("upgrade_walk", 9);
        st.SetInt("upgrade_hands", -3);
    });
    Shop s(save.Path());
    EXPECT_EQ(s.Up().Level(kWalk), 2);
    EXPECT_FLOAT_EQ(s.Speed(), 7.5);
    EXPECT_EQ(s.Up().Level(kHands), 0);
    EXPECT_EQ(s.Player().stackCapacity, 0);
}

TEST(Upgrades, ABadUpgradeIsRefusedWithItsPath) {
    // Each row edits the fixture's upgrades list in one place and names text the error must
    // contain. The indices follow the enum above: u[3] is the waiters' multiplier, u[4] the
    // kitchen. A value of 0 is fine for the refill time but refused for a multiplier.
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::string mustContain;
    } cases[] = {
        {"an unknown class", [](Json& u) { u[0]["changes"] = "Player.speed"; },
         "/upgrades/0/changes: no component class \"Player\""},
        {"an unknown field", [](Json& u) { u[0]["changes"] = "PlayerController.sped"; },
         "/upgrades/0/changes: PlayerController has no field \"sped\""},
        {"a field that is no number", [](Json& u) { u[0]["changes"] = "PlayerController.joystick"; },
         "is not a design number field"},
        {"an unknown multiplier", [](Json& u) { u[3]["changes"] = "cookSpeed"; },
         "/upgrades/3/changes: expected \"Class.field\" or a multiplier the game reads (\"waiterSpeed\")"},
        {"a fraction for a whole-number field", [](Json& u) { u[1]["levels"][1]["value"] = 5.5; },
         "/upgrades/1/levels/1/value: expected a whole number"},
        {"a value outside the field's limits", [](Json& u) { u[4]["levels"][0]["value"] = -1; },
         "/upgrades/4/levels/0/value: expected a number at least 0"},
        {"a zero multiplier", [](Json& u) { u[3]["levels"][0]["value"] = 0; }, "/upgrades/3/levels/0/value"},
        {"a free level", [](Json& u) { u[2]["levels"][0]["price"] = 0; },
         "/upgrades/2/levels/0/price: a price is greater than 0"},
        {"no levels", [](Json& u) { u[2]["levels"] = Json::array(); }, "/upgrades/2/levels: an upgrade needs at least one level"},
        {"a missing name", [](Json& u) { u[0].erase("name"); }, "/upgrades/0: expected \"name\""},
        {"a key that is no plain word", [](Json& u) { u[0]["key"] = "walk speed"; }, "/upgrades/0/key"},
        {"two upgrades on one key", [](Json& u) { u[2]["key"] = "walk"; },
         "/upgrades/2/key: the key \"walk\" is used by an earlier upgrade"},
    };
    // These scenes are built by hand, without TestWorld, so the component types have to be
    // registered here before the loader can resolve class and field names.
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    const Json fixture = testing_support::ReadJson(kScene);
    for (auto& c : cases) {
        // Works on a copy, so each case has only its own mistake and the path in the error can
        // point nowhere else.
        Json doc = fixture;
        c.edit((*testing_support::ComponentOf(*testing_support::ObjectById(doc, "upgrades"), "Upgrades"))["upgrades"]);
        eng::Scene scene;
        game::AddGameSounds(scene.Service<eng::AudioClips>());
        try {
            eng::LoadSceneJson(scene, doc, "level.json");
            // Reached only when the loader did not throw, that is when it took the bad upgrade.
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const eng::LoadError& e) {
            // A substring match, so a row may give just the path and leave the rest of the wording
            // free.
            EXPECT_NE(std::string(e.what()).find(c.mustContain), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
