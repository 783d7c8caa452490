#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"

namespace player_test {
namespace {

using game::Food;
using game::Table;
namespace names = game::names;
namespace keys = game::keys;

class ServeWorld : public PlayerWorld {
public:
    explicit ServeWorld(bool withRoom = false) : PlayerWorld(withRoom) {}

    eng::Vec3 Slot(int slot) { return w.Object("Counter/Spawn" + std::to_string(slot))->transform.Position(); }
    eng::GameObject* Anchor() { return PlayerObject()->Child(1); }
    std::vector<eng::Ref<Food>>& Stack() { return Player()->collectedFood; }
    Table* Spare() { return w.Get<Table>("SpareTable"); }
    void Away() { PlaceOnFloor({0, 0, 4}); }

    /// Walks onto a slot's dish, takes it and steps back; with `land` it waits for the landing.
    Food* Take(int slot, bool land = true) {
        size_t had = Stack().size();
        PlaceOnFloor(Slot(slot));
        EXPECT_TRUE(StepUntil([&] { return Stack().size() > had; }, 1));
        Away();
        if (land) w.StepSeconds(0.4);
        return Stack().empty() ? nullptr : Stack().back().Get();
    }
    void Order(Table* t, const std::string& food) {
        t->isFull = true;
        t->orderedFoodName = food;
    }
    /// Steps into a table's serving zone and gives the physics step time to see it.
    void IntoZone(const std::string& table) {
        eng::Vec3 at = w.Object(table)->transform.Position();
        PlaceOnFloor({at.x, 0, at.z + 1});
        w.Step(2);
    }
    size_t Plays(const char* clip) {
        size_t n = 0;
        for (auto& r : w.engine->Audio().Records()) n += r.clip == clip;
        return n;
    }
    std::vector<eng::GameObject*> MoneyIcons() {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* c : w.Object("HUD")->Children())
            if (c->name == "MoneyIcon" && !c->IsBeingDestroyed()) out.push_back(c);
        return out;
    }
};

TEST(PlayerManagerTest, ServesTheTopmostMatchingDishOnTheTableTop) {
    ServeWorld s;
    Food* bottom = s.Take(0);
    Food* middle = s.Take(1);
    Food* top = s.Take(0);
    ASSERT_EQ(s.Stack().size(), 3u);
    float middleY = middle->transform().Position().y;
    float anchorY = s.Anchor()->transform.Position().y;
    s.Order(s.Spare(), "Burger");

    s.IntoZone("SpareTable");
    ASSERT_EQ(s.Stack().size(), 2u);
    EXPECT_EQ(s.Stack()[0].Get(), bottom);
    EXPECT_EQ(s.Stack()[1].Get(), middle);
    EXPECT_TRUE(s.Spare()->isFoodDelivered);
    EXPECT_EQ(top->gameObject().Parent(), nullptr);
    ExpectNear(top->transform().Position(), s.w.Object("SpareTable/Top")->transform.Position());
    EXPECT_EQ(s.Plays(names::ServeSound), 1u);
    // The top dish leaves no gap: nothing else moves, the anchor drops one step.
    EXPECT_NEAR(middle->transform().Position().y, middleY, 1e-5f);
    EXPECT_NEAR(s.Anchor()->transform.Position().y, anchorY - Food::stackStep, 1e-5f);

    // At most one dish per contact, and a served table takes no more.
    s.Away();
    s.w.Step(2);
    s.IntoZone("SpareTable");
    EXPECT_EQ(s.Stack().size(), 2u);
}

TEST(PlayerManagerTest, ServingTheBottomOfThreeLowersTheOthersOneStep) {
    ServeWorld s;
    Food* bottom = s.Take(0);
    Food* second = s.Take(1);
    Food* third = s.Take(1);
    ASSERT_EQ(s.Stack().size(), 3u);
    float y1 = second->transform().Position().y, y2 = third->transform().Position().y;
    float anchorY = s.Anchor()->transform.Position().y;
    s.Order(s.Spare(), "Burger");

    s.IntoZone("SpareTable");
    EXPECT_EQ(bottom->gameObject().Parent(), nullptr);
    ASSERT_EQ(s.Stack().size(), 2u);
    EXPECT_EQ(s.Stack()[0].Get(), second);
    EXPECT_EQ(s.Stack()[1].Get(), third);
    EXPECT_NEAR(second->transform().Position().y, y1 - Food::stackStep, 1e-5f);
    EXPECT_NEAR(third->transform().Position().y, y2 - Food::stackStep, 1e-5f);
    EXPECT_NEAR(s.Anchor()->transform.Position().y, anchorY - Food::stackStep, 1e-5f);

    // The next dish lands right on top of the closed stack.
    Food* next = s.Take(0);
    EXPECT_NEAR(next->transform().Position().y, third->transform().Position().y + Food::stackStep, 1e-5f);
}

struct RefusalCase {
    const char* name;
    bool full;
    bool served;
    const char* order;
    bool carrying;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, TableGetsNothingAndTheStackStays) {
    const RefusalCase& c = GetParam();
    ServeWorld s;
    s.w.Step();
    Food* dish = c.carrying ? s.Take(0) : nullptr;
    s.Spare()->isFull = c.full;
    s.Spare()->isFoodDelivered = c.served;
    s.Spare()->orderedFoodName = c.order;

    s.IntoZone("SpareTable");
    s.w.StepSeconds(0.5);
    EXPECT_EQ(s.Stack().size(), c.carrying ? 1u : 0u);
    if (dish) {
        EXPECT_EQ(dish->gameObject().Parent(), s.PlayerObject());
    }
    EXPECT_EQ(s.Spare()->isFoodDelivered, c.served);
    EXPECT_EQ(s.Plays(names::ServeSound), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, RefusalTest,
                         ::testing::Values(RefusalCase{"NotFull", false, false, "Burger", true},
                                           RefusalCase{"AlreadyServed", true, true, "Burger", true},
                                           RefusalCase{"OtherDish", true, false, "Fries", true},
                                           RefusalCase{"CaseDiffers", true, false, "burger", true},
                                           RefusalCase{"EmptyStack", true, false, "Burger", false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(PlayerManagerTest, ServesOnlyWhenTheContactBegins) {
    ServeWorld s;
    Food* dish = s.Take(0);
    s.IntoZone("SpareTable");
    // The order comes while the player stands in the zone.
    s.Order(s.Spare(), "Burger");
    s.w.StepSeconds(1);
    EXPECT_EQ(s.Stack().size(), 1u);
    s.Away();
    s.w.Step(2);
    s.IntoZone("SpareTable");
    EXPECT_TRUE(s.Stack().empty());
    EXPECT_EQ(dish->gameObject().Parent(), nullptr);
}

TEST(PlayerManagerTest, DishServedWhileStillJumpingStaysOnTheTable) {
    ServeWorld s;
    s.w.Step();
    eng::Vec3 anchorLocal = s.Anchor()->transform.LocalPosition();
    s.Order(s.Spare(), "Burger");
    Food* dish = s.Take(0, false);
    ASSERT_TRUE(dish->IsJumping());
    s.IntoZone("SpareTable");
    ASSERT_TRUE(s.Stack().empty());
    s.w.StepSeconds(1);
    ExpectNear(dish->transform().Position(), s.w.Object("SpareTable/Top")->transform.Position());
    EXPECT_EQ(dish->gameObject().Parent(), nullptr);
    ExpectNear(s.Anchor()->transform.LocalPosition(), anchorLocal);
    int inSlot0 = 0;
    for (eng::GameObject* c : s.w.Object("Counter")->Children())
        if (auto* f = c->GetComponent<Food>()) inSlot0 += f->foodIndex == 0;
    EXPECT_EQ(inSlot0, 1);
}

TEST(PlayerManagerTest, EachNoteAddsTwoSavesTheTotalAndShowsAnIconBriefly) {
    ServeWorld s;
    s.w.engine->Store().SetInt(keys::MoneyKey, 10);
    s.w.Step();
    auto* ledger = s.w.Get<game::GameManager>("Services/GameManager");
    ASSERT_EQ(ledger->collectedMoney, 10);
    eng::Ref<eng::GameObject> note0(s.w.Object("Pile/Note0"));
    ASSERT_TRUE(note0);

    // Note 0 lies at (-0.35, -13.65); from here the player touches it alone.
    s.PlaceOnFloor({-1.0f, 0, -13.3f});
    ASSERT_TRUE(s.StepUntil([&] { return !note0; }, 0.2));
    EXPECT_EQ(ledger->collectedMoney, 12);
    EXPECT_EQ(s.w.engine->Store().GetInt(keys::MoneyKey, 0), 12);
    EXPECT_EQ(s.w.Get<eng::UiText>("HUD/MoneyLabel")->text, std::string(names::MoneyPrefix) + "12");
    EXPECT_EQ(s.Plays(names::CashSound), 1u);
    auto icons = s.MoneyIcons();
    ASSERT_EQ(icons.size(), 1u);
    ExpectNear(icons[0]->transform.Position(), s.w.Object("HUD/MoneyIconSpot")->transform.Position());
    eng::Ref<eng::GameObject> icon(icons[0]);
    s.w.StepSeconds(0.2 - 2.0 / 60);
    EXPECT_TRUE(icon);
    s.w.Step(2);
    EXPECT_FALSE(icon);

    // The other three touched in one step each add 2 and get their own icon; then the pile goes.
    eng::Ref<eng::GameObject> pile(s.w.Object("Pile"));
    s.PlaceOnFloor({0, 0, -14});
    ASSERT_TRUE(s.StepUntil([&] { return s.w.Object("Pile")->Children().empty(); }, 0.2));
    EXPECT_EQ(ledger->collectedMoney, 18);
    EXPECT_EQ(s.w.engine->Store().GetInt(keys::MoneyKey, 0), 18);
    EXPECT_EQ(s.Plays(names::CashSound), 4u);
    EXPECT_EQ(s.MoneyIcons().size(), 3u);
    s.w.Step();
    EXPECT_FALSE(pile);
}

// A pile left where the table's earlier pile still lies joins it: four note objects, eight
// notes' worth, all of it collected. Without merging (the default) the piles stay apart.
TEST(PlayerManagerTest, MergedPilesKeepTheirWholeWorthInTheNotesLyingThere) {
    struct MergeCase {
        const char* name;
        bool merge;
        int takenBefore;  // notes of the earlier pile touched before the new one comes
        int piles;        // piles lying after the new one came
        int worth;        // notes' worth collected in the end, both piles together
    };
    const MergeCase cases[] = {
        {"merging off", false, 0, 2, 8},
        {"into a whole pile", true, 0, 1, 8},
        {"into what is left of a pile", true, 3, 1, 8},
        {"every note already taken (the earlier pile went)", true, 4, 1, 8},
    };
    for (const auto& c : cases) {
        ServeWorld s;
        s.w.Step();
        auto* ledger = s.w.Get<game::GameManager>("Services/GameManager");
        const int start = ledger->collectedMoney;
        auto* earlier = s.w.Get<game::CashBatch>("Pile");
        earlier->mergeAtTable = c.merge;
        for (int i = 0; i < c.takenBefore; ++i) {
            EXPECT_EQ(earlier->Take(*earlier->money[static_cast<size_t>(i)].Get()), 1) << c.name;
            s.w.scene().Destroy(earlier->money[static_cast<size_t>(i)].Get());
        }
        s.w.Step();
        eng::Ref<game::CashBatch> tablePile(earlier);
        eng::GameObject* made = eng::Instantiate(s.w.scene(), eng::Prefab{"Money"}, {0, 0.5f, -14}, eng::Quat::Identity(), nullptr);
        ASSERT_TRUE(made) << c.name;
        auto* fresh = made->GetComponent<game::CashBatch>();
        fresh->mergeAtTable = c.merge;
        game::CashBatch::LeaveAt(tablePile, fresh);
        s.w.Step();
        int piles = 0;
        for (eng::GameObject* o : s.w.scene().Roots())
            if (!o->IsBeingDestroyed() && o->GetComponent<game::CashBatch>()) ++piles;
        EXPECT_EQ(piles, c.piles) << c.name;

        // The taken notes were paid for when taken; here only the rest is collected.
        s.PlaceOnFloor({0, 0, -14});
        s.w.StepSeconds(0.5);
        EXPECT_EQ(ledger->collectedMoney - start, (c.worth - c.takenBefore) * game::PlayerManager::kNoteValue) << c.name;
    }
}

TEST(PlayerManagerTest, NotesTakenNearTheTopOfTheRangeHoldTheTotalThere) {
    ServeWorld s;
    s.w.engine->Store().SetInt(keys::MoneyKey, 2147483647 - 3);
    s.w.Step();
    s.PlaceOnFloor({0, 0, -14});
    s.w.Step(3);
    auto* ledger = s.w.Get<game::GameManager>("Services/GameManager");
    EXPECT_EQ(ledger->collectedMoney, 2147483647);
    EXPECT_EQ(s.w.engine->Store().GetInt(keys::MoneyKey, 0), 2147483647);
}

TEST(PlayerManagerTest, DishCarriedThroughASeatedCustomersZoneFeedsNobody) {
    ServeWorld s(true);
    s.w.Get<game::CustomerSpawner>("Room/Source")->foodNames = {"Burger"};
    Table* t = s.w.Get<Table>("Room/Table");
    s.w.Step();
    Food* fries = s.Take(1);
    ASSERT_TRUE(s.StepUntil([&] { return t->isCustomerSit; }, 6));
    game::Customer* c = t->_Customer.Get();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(t->orderedFoodName, "Burger");

    s.IntoZone("Room/Table");
    s.w.StepSeconds(0.5);
    s.Away();
    s.w.Step(2);
    EXPECT_FALSE(c->IsEating());
    EXPECT_FALSE(c->anim->GetBool(names::EatFlag));
    EXPECT_TRUE(c->orderedFoodSprite);
    EXPECT_EQ(fries->gameObject().Parent(), s.PlayerObject());

    // The Burger, put on the table, does.
    Food* burger = s.Take(0);
    s.IntoZone("Room/Table");
    s.w.Step(2);
    EXPECT_TRUE(c->IsEating());
    EXPECT_EQ(c->food.Get(), &burger->gameObject());
    eng::Ref<eng::GameObject> eaten(&burger->gameObject());
    s.w.StepSeconds(c->eatingTime + 0.1);
    EXPECT_FALSE(eaten);
    ASSERT_EQ(s.Stack().size(), 1u);
    EXPECT_EQ(s.Stack()[0].Get(), fries);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// A second dish placed on the table of a customer who already eats stays there: the customer
// eats and clears away the first one only.
TEST(PlayerManagerTest, ASecondDishPlacedForAnEatingCustomerLeavesTheFirstOneItsMeal) {
    ServeWorld s(true);
    s.w.Get<game::CustomerSpawner>("Room/Source")->foodNames = {"Burger"};
    Table* t = s.w.Get<Table>("Room/Table");
    s.w.Step();
    Food* first = s.Take(0);
    Food* second = s.Take(0);
    ASSERT_NE(first, second);
    ASSERT_TRUE(s.StepUntil([&] { return t->isCustomerSit; }, 6));
    game::Customer* c = t->_Customer.Get();
    s.IntoZone("Room/Table");
    s.Away();
    s.w.Step(2);
    ASSERT_TRUE(c->IsEating());
    eng::Ref<eng::GameObject> meal = c->food;
    ASSERT_EQ(meal.Get(), &second->gameObject()) << "the top of the stack was served";

    Food* other = first;
    eng::Ref<eng::GameObject> extra(&other->gameObject());
    other->PayCash(t->tableTopTramsform.Get());
    s.w.Step(3);
    EXPECT_EQ(c->food.Get(), meal.Get()) << "the refused dish must not become the meal";
    s.w.StepSeconds(c->eatingTime + 0.1);
    EXPECT_FALSE(meal) << "the meal is cleared away";
    EXPECT_TRUE(extra) << "the second dish stays on the table";
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Standing at a counter slot the player takes dish after dish: without a capacity without end,
// with one up to it; serving a dish makes room for the next one taken.
TEST(PlayerManagerTest, TheStackTakesDishesUpToItsCapacity) {
    struct Case {
        int capacity;
        size_t carried;
    } cases[] = {{0, 7}, {5, 5}, {1, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        ServeWorld s;
        s.Player()->stackCapacity = c.capacity;
        s.w.Step();
        s.PlaceOnFloor(s.Slot(0));
        s.w.StepSeconds(0.3 * 7 + 0.2);
        if (c.capacity == 0) EXPECT_GE(s.Stack().size(), c.carried);
        else EXPECT_EQ(s.Stack().size(), c.carried);
        EXPECT_EQ(s.Player()->StackFull(), c.capacity > 0);
        s.Away();
        s.w.StepSeconds(0.4);
        if (c.capacity == 0) continue;
        s.Order(s.Spare(), "Burger");
        s.IntoZone("SpareTable");
        ASSERT_EQ(s.Stack().size(), c.carried - 1) << "served one";
        s.PlaceOnFloor(s.Slot(0));
        s.w.StepSeconds(0.2);
        EXPECT_EQ(s.Stack().size(), c.carried) << "room for one more";
    }
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// A table claimed by a customer still on the way to its chair holds the no-order name, which no
// dish of the menu bears: walking in with every dish of the menu serves nothing.
TEST(PlayerManagerTest, AClaimedTableWhoseCustomerStillWalksTakesNoDish) {
    ServeWorld s(true);
    Table* t = s.w.Get<Table>("Room/Table");
    s.w.Step();
    s.Take(0);
    s.Take(1);
    ASSERT_EQ(s.Stack().size(), 2u);
    ASSERT_TRUE(s.StepUntil([&] { return t->isFull; }, 3));
    ASSERT_FALSE(t->isCustomerSit);
    s.IntoZone("Room/Table");
    ASSERT_FALSE(t->isCustomerSit) << "still walking when the player came in";
    EXPECT_EQ(s.Stack().size(), 2u);
    EXPECT_FALSE(t->isFoodDelivered);
    EXPECT_EQ(s.Plays(names::ServeSound), 0u);
}

}  // namespace
}  // namespace player_test
