#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoomWorld.h"
#include "dining/CashBatch.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "names/SceneNames.h"
#include "support/SceneJson.h"
#include "support/WalkFacing.h"

namespace dining_test {
namespace {

using game::CashBatch;
using game::Customer;
using game::Table;
namespace names = game::names;

bool Flag(Customer* c, const char* flag) { return c->anim->GetBool(flag); }

// The scene's stand-in for a served dish: only its lifetime matters to the customer.
eng::GameObject* PutDish(RoomWorld& room, Table* t) {
    eng::GameObject* dish = room.w.scene().CreateObject("Dish");
    dish->transform.SetPosition(t->tableTopTramsform->transform.Position());
    return dish;
}

TEST(CustomerTest, ClaimsAtSetUpAndSitsOnTheFirstFrameItHasArrived) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    Table* t = room.TableNamed("Table1");
    ASSERT_TRUE(room.StepUntil([&] { return !room.Customers().empty(); }, 2));
    Customer* c = room.Customers()[0];
    room.w.Step();  // its set-up

    // Claimed while it still walks, with no order yet.
    EXPECT_EQ(c->table.Get(), t);
    EXPECT_TRUE(t->isFull);
    EXPECT_FALSE(t->isCustomerSit);
    EXPECT_EQ(t->orderedFoodName, names::NoOrderName);
    EXPECT_FALSE(c->anim->HasParameter(names::WalkFlag));

    bool sat = false;
    for (int f = 0; f < 6 * 60 && !sat; ++f) {
        bool arrived = c->HasArrived();
        room.w.Step();
        sat = t->isCustomerSit;
        ASSERT_EQ(sat, arrived) << "frame " << f;
        if (!sat) {
            ASSERT_EQ(t->orderedFoodName, names::NoOrderName);
        }
    }
    ASSERT_TRUE(sat);
    eng::Vec3 chair = t->chairTransform->transform.Position();
    EXPECT_LT(FlatDistance(c->transform().Position(), chair), c->agent->stoppingDistance + 0.1f);
    EXPECT_EQ(t->_Customer.Get(), c);
    EXPECT_TRUE(c->agent->IsStopped());
    EXPECT_TRUE(c->anim->HasParameter(names::WalkFlag));
    EXPECT_FALSE(Flag(c, names::WalkFlag));
    EXPECT_EQ(c->turnSpeed, 150.0f);

    // The order comes from the menu, with its own picture, which faces the camera.
    const auto& menu = room.Source()->foodNames;
    auto it = std::find(menu.begin(), menu.end(), t->orderedFoodName);
    ASSERT_NE(it, menu.end());
    size_t r = static_cast<size_t>(it - menu.begin());
    ASSERT_TRUE(c->orderedFoodSprite);
    EXPECT_EQ(c->orderedFoodSprite->Sprite(), room.Source()->orderedFoodSprites[r]);
    // Once it has turned to the table (its turn moves the picture too), the picture keeps the
    // camera's orientation.
    room.w.StepSeconds(1.5);
    eng::Quat cam = eng::Camera::Main(room.w.scene())->transform().Rotation();
    EXPECT_NEAR(std::fabs(eng::Dot(c->orderedFoodSprite->transform().Rotation(), cam)), 1.0f, 1e-5f);
}

struct FacingCase {
    float chairYaw;
    int targetYaw;
};

class FacingTest : public ::testing::TestWithParam<FacingCase> {};

TEST_P(FacingTest, ChairYawDecidesWhereTheSeatedCustomerFaces) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    room.w.Object("Room/Table1/Chair")->transform.SetRotation(eng::Quat::Euler(0, GetParam().chairYaw, 0));
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->targetYaw, GetParam().targetYaw);
    room.w.StepSeconds(1.5);  // any start turns round within 1.2 s
    EXPECT_LT(YawGap(YawOf(c->transform().Rotation()), static_cast<float>(GetParam().targetYaw)), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Chairs, FacingTest,
                         ::testing::Values(FacingCase{270, 90}, FacingCase{0, 180}, FacingCase{90, -90},
                                           FacingCase{180, 0}, FacingCase{45, 0}),
                         [](const auto& tc) { return "Chair" + std::to_string(static_cast<int>(tc.param.chairYaw)); });

TEST(CustomerTest, SeatedCustomerTurnsAt150DegreesASecond) {
    RoomWorld room;
    room.KeepTables({"Table1"});  // chair yaw 270: faces yaw 90
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->targetYaw, 90);
    c->transform().SetRotation(eng::Quat::Euler(0, 0, 0));
    float gap = 90;
    for (int f = 1; f <= 36; ++f) {
        room.w.Step();
        float now = YawGap(YawOf(c->transform().Rotation()), 90);
        ASSERT_LE(gap - now, 2.5f + 1e-3f) << "frame " << f;  // never faster than 150 x 1/60
        gap = now;
        if (f == 30) {
            EXPECT_NEAR(gap, 15.0f, 0.05f);
        }
    }
    EXPECT_LT(gap, 0.01f);
}

TEST(CustomerTest, ASeatedCustomerAtRestTurnsAgainWhenAnythingItFacesByChanges) {
    RoomWorld room;
    room.KeepTables({"Table1"});  // faces yaw 90
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    room.w.StepSeconds(1.5);
    struct Case {
        const char* name;
        std::function<void(Customer&)> change;
        int yaw;  // world yaw it comes to face
    };
    const Case cases[] = {
        {"turned away by game code", [](Customer& k) { k.transform().SetRotation(eng::Quat::Euler(0, 0, 0)); }, 90},
        {"given another target yaw", [](Customer& k) { k.targetYaw = -90; }, -90},
        {"its room turned under it",
         [](Customer& k) { k.gameObject().Parent()->transform.SetRotation(eng::Quat::Euler(0, 40, 0)); }, -90},
        {"back to the first target", [](Customer& k) { k.targetYaw = 90; }, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.change(*c);
        room.w.StepSeconds(1.5);
        EXPECT_LT(YawGap(YawOf(c->transform().Rotation()), static_cast<float>(k.yaw)), 0.01f);
    }
}

TEST(CustomerTest, EatsLeavesMoneyFreesTableAndIsReplacedAtTheExit) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    Table* t = c->table.Get();
    eng::Ref<eng::GameObject> order(&c->orderedFoodSprite->gameObject());
    eng::Ref<eng::GameObject> dish(PutDish(room, t));
    t->isFoodDelivered = true;
    c->food = dish.Get();
    c->Eat();
    room.w.Step();
    EXPECT_FALSE(order) << "the order picture goes when eating starts";
    EXPECT_TRUE(Flag(c, names::EatFlag));
    EXPECT_FALSE(c->anim->HasParameter(names::DoneEatingFlag));

    // Eating lasts eatingTime; the customer stays seated until 2 s after it.
    room.w.StepSeconds(c->eatingTime - 2.0 / 60);
    EXPECT_TRUE(dish);
    EXPECT_FALSE(Flag(c, names::DoneEatingFlag));
    room.w.Step(2);
    EXPECT_FALSE(dish);
    EXPECT_TRUE(Flag(c, names::DoneEatingFlag));
    EXPECT_TRUE(Flag(c, names::WalkFlag));
    EXPECT_TRUE(t->isFull);
    EXPECT_TRUE(t->isCustomerSit);

    room.w.StepSeconds(2.0 - 2.0 / 60);
    EXPECT_TRUE(room.w.All<CashBatch>().empty());
    eng::Vec3 seat = c->transform().Position();
    room.w.Step(2);
    auto piles = room.w.All<CashBatch>();
    ASSERT_EQ(piles.size(), 1u);
    eng::GameObject& pile = piles[0]->gameObject();
    EXPECT_EQ(pile.Parent(), nullptr);
    EXPECT_NEAR(pile.transform.Position().x, seat.x, 1e-4f);
    EXPECT_NEAR(pile.transform.Position().z, seat.z, 1e-4f);
    EXPECT_FLOAT_EQ(pile.transform.Position().y, 0.5f);  // the money template's own height
    // The table is free at once.
    EXPECT_EQ(t->_Customer.Get(), nullptr);
    EXPECT_FALSE(t->isFull);
    EXPECT_FALSE(t->isCustomerSit);
    EXPECT_FALSE(t->isFoodDelivered);
    EXPECT_EQ(t->orderedFoodName, names::NoOrderName);
    EXPECT_EQ(c->turnSpeed, 0.0f);

    // Walking out through the exit brings the replacement in the same frame.
    eng::Ref<Customer> leaving(c);
    ASSERT_TRUE(room.StepUntil([&] { return !leaving; }, 8));
    auto now = room.Customers();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], c);
    EXPECT_LT(FlatDistance(now[0]->transform().Position(), room.SpawnPosition()), 0.2f);
    EXPECT_EQ(room.Source()->tablesCount, -1);
    Customer* next = room.FirstSeatedCustomer();
    EXPECT_EQ(next, now[0]);
    EXPECT_EQ(next->table.Get(), t);
}

TEST(CustomerTest, SecondEatForTheSameCustomerDoesNothing) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    c->food = PutDish(room, c->table.Get());
    c->Eat();
    room.w.StepSeconds(1);
    c->Eat();  // a second dish arriving while it eats
    room.w.StepSeconds(c->eatingTime + 2.5);
    c->Eat();  // and after it left
    room.w.StepSeconds(c->eatingTime + 2.5);
    EXPECT_EQ(room.w.All<CashBatch>().size(), 1u);
}

TEST(CustomerTest, LeftCustomerNeverSitsAgainWhereverItStops) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    // Without the exit zone the customer stops at the exit point instead of going.
    room.w.Object("Room/Exit")->GetComponent<eng::BoxCollider>()->enabled = false;
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    Table* t = c->table.Get();
    c->food = PutDish(room, t);
    c->Eat();
    room.w.StepSeconds(c->eatingTime + 2.1);
    ASSERT_TRUE(c->HasLeft());
    eng::Vec3 exitPoint = room.w.Object("Room/ExitPoint")->transform.Position();
    ASSERT_TRUE(room.StepUntil([&] { return c->HasArrived(); }, 8));
    room.w.StepSeconds(2);
    EXPECT_LT(FlatDistance(c->transform().Position(), exitPoint), 0.5f);
    EXPECT_FALSE(t->isCustomerSit);
    EXPECT_FALSE(t->isFull);
    EXPECT_EQ(t->_Customer.Get(), nullptr);
    EXPECT_EQ(c->turnSpeed, 0.0f);
    EXPECT_TRUE(Flag(c, names::WalkFlag));
}

TEST(CustomerTest, ThreeCustomersTakeThreeDifferentTables) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        RoomWorld room(seed);
        room.w.StepSeconds(3.5);
        std::set<Table*> claimed;
        for (Customer* c : room.Customers()) claimed.insert(c->table.Get());
        EXPECT_EQ(claimed.size(), 3u) << "seed " << seed;
        EXPECT_EQ(claimed.count(nullptr), 0u) << "seed " << seed;
    }
}

TEST(CustomerTest, DrawsOnlyAmongFreeTablesAndWaitsWhenNoneIsFree) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        RoomWorld room(seed);
        // Two tables already taken: every first customer gets the third, the others wait.
        room.TableNamed("Table1")->isFull = true;
        room.TableNamed("Table2")->isFull = true;
        room.w.StepSeconds(3.5);
        auto cs = room.Customers();
        ASSERT_EQ(cs.size(), 3u);
        EXPECT_EQ(cs[0]->table.Get(), room.TableNamed("Table3")) << "seed " << seed;
        EXPECT_EQ(cs[1]->table.Get(), nullptr);
        EXPECT_EQ(cs[2]->table.Get(), nullptr);

        // A table that becomes free is claimed at the next look.
        room.TableNamed("Table1")->isFull = false;
        room.w.StepSeconds(Customer::kRetryTableSeconds + 2.0 / 60);
        int onTable1 = 0;
        for (Customer* c : {cs[1], cs[2]}) onTable1 += c->table.Get() == room.TableNamed("Table1");
        EXPECT_EQ(onTable1, 1) << "seed " << seed;
        EXPECT_TRUE(room.TableNamed("Table1")->isFull);
    }
}

TEST(CustomerTest, WaitingCustomerClaimsTheTableFreedByALeavingOne) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    Customer* first = room.FirstSeatedCustomer();
    ASSERT_NE(first, nullptr);
    room.Source()->SpawnCustomer();
    room.w.StepSeconds(3);
    Customer* waiting = nullptr;
    for (Customer* c : room.Customers())
        if (c != first) waiting = c;
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->table.Get(), nullptr);
    EXPECT_LT(FlatDistance(waiting->transform().Position(), room.SpawnPosition()), 0.2f);

    first->food = PutDish(room, first->table.Get());
    first->Eat();
    room.w.StepSeconds(first->eatingTime + 2.0 + Customer::kRetryTableSeconds + 3.0 / 60);
    EXPECT_EQ(waiting->table.Get(), room.TableNamed("Table1"));
    EXPECT_EQ(room.FirstSeatedCustomer(), waiting);
}

TEST(CustomerTest, WaitingCustomerClaimsABoughtTable) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    Customer* first = room.FirstSeatedCustomer();
    ASSERT_NE(first, nullptr);
    room.Source()->SpawnCustomer();
    room.w.StepSeconds(2);
    // The buy point of Table4 is paid: it shows the table (whose zone it turns on).
    room.w.Object("Room/Table4")->SetActive(true);
    room.w.StepSeconds(Customer::kRetryTableSeconds + 2.0 / 60);
    Customer* waiting = nullptr;
    for (Customer* c : room.Customers())
        if (c != first) waiting = c;
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->table.Get(), room.TableNamed("Table4"));
    EXPECT_TRUE(room.TableNamed("Table4")->isFull);
    ASSERT_TRUE(room.StepUntil([&] { return room.TableNamed("Table4")->isCustomerSit; }, 8));
    EXPECT_EQ(room.TableNamed("Table4")->_Customer.Get(), waiting);
}

}  // namespace
}  // namespace dining_test

namespace dining_test {
namespace {

TEST(CustomerTest, TheFirstCustomerDrawsAtRandomAmongTheFreeTables) {
    std::map<std::string, int> chosen;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        RoomWorld room(seed);
        ASSERT_TRUE(room.StepUntil([&] { return !room.Customers().empty(); }, 2));
        room.w.Step();
        game::Customer* c = room.Customers()[0];
        ASSERT_NE(c->table.Get(), nullptr);
        for (const char* name : kAllTables)
            if (c->table.Get() == room.TableNamed(name)) ++chosen[name];
    }
    // 30 draws among 3 tables: each comes up, none nearly always.
    ASSERT_EQ(chosen.size(), 3u);
    for (auto& [table, n] : chosen) {
        EXPECT_GE(n, 4) << table;
        EXPECT_LE(n, 18) << table;
    }
}

}  // namespace
}  // namespace dining_test

namespace dining_test {
namespace {

// Within the stopping distance a customer has not arrived while its agent still moves.
TEST(CustomerTest, HasNotArrivedWhileItsAgentStillMoves) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    game::Customer* c = nullptr;
    ASSERT_TRUE(room.StepUntil([&] {
        auto cs = room.Customers();
        c = cs.empty() ? nullptr : cs[0];
        return c && c->agent && c->agent->velocity().SqrLength() > 0.5f;
    }, 3));
    auto& agent = *c->agent;
    float remaining = agent.remainingDistance();
    ASSERT_GT(remaining, 1.0f);
    agent.stoppingDistance = remaining + 5;
    ASSERT_TRUE(agent.hasPath());
    EXPECT_FALSE(c->HasArrived());
    EXPECT_FALSE(c->table->isCustomerSit);
    // The agent then stops where it is; the customer sits on the first frame it stands.
    ASSERT_TRUE(room.StepUntil([&] { return c->table->isCustomerSit; }, 1));
    EXPECT_TRUE(c->HasArrived());
}

}  // namespace
}  // namespace dining_test

namespace dining_test {
namespace {

// A seated customer waits `patienceSeconds` for its dish (0: for ever); run out, it leaves
// without paying, the sad picture over its head for a moment, and frees its table. Served in
// time, it eats and pays as always. The order's ring shows the share of patience left.
TEST(CustomerTest, PatienceRunOutLeavesUnpaidAndFreesTheTable) {
    struct Case {
        const char* name;
        float patience;
        double serveAfter;  // seconds after sitting; < 0: never
        bool leavesUnserved;
    } cases[] = {
        {"no patience set", 0, -1, false},
        {"not served", 2, -1, true},
        {"served in time", 2, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RoomWorld room;
        room.KeepTables({"Table1"});
        Customer* c = room.FirstSeatedCustomer();
        ASSERT_NE(c, nullptr);
        c->patienceSeconds = k.patience;
        c->sadSprite = "@sad";
        c->sadSeconds = 0.5f;
        Table* t = c->table.Get();
        eng::Ref<Customer> customer(c);
        eng::Ref<eng::SpriteRenderer> order(c->orderedFoodSprite.Get());
        if (k.serveAfter >= 0) {
            room.w.StepSeconds(k.serveAfter);
            if (k.patience > 0) {
                EXPECT_NEAR(order->ringLeft, 1 - k.serveAfter / k.patience, 0.02);
            }
            t->isFoodDelivered = true;
            c->food = PutDish(room, t);
            c->Eat();
        }
        room.w.StepSeconds(2.1);
        EXPECT_EQ(customer->LeftUnserved(), k.leavesUnserved);
        if (k.leavesUnserved) {
            EXPECT_FALSE(t->isFull);
            EXPECT_FALSE(t->isCustomerSit);
            EXPECT_EQ(t->orderedFoodName, names::NoOrderName);
            ASSERT_TRUE(order);
            EXPECT_EQ(order->Sprite(), "@sad");
            room.w.StepSeconds(0.5);
            EXPECT_FALSE(order) << "the sad picture shows for sadSeconds";
            ASSERT_TRUE(room.StepUntil([&] { return !customer; }, 8)) << "it walks out through the exit";
            EXPECT_EQ(room.Customers().size(), 1u) << "and is replaced";
        } else if (k.serveAfter < 0) {
            room.w.StepSeconds(30);
            EXPECT_TRUE(t->isCustomerSit) << "it waits for ever";
            EXPECT_EQ(t->_Customer.Get(), c);
        } else {
            room.w.StepSeconds(c->eatingTime + 1);
        }
        EXPECT_EQ(room.w.All<CashBatch>().size(), k.serveAfter >= 0 ? 1u : 0u) << "only a served customer pays";
    }
}

// Served soon after sitting down, a customer tips: its pile holds the tip's notes on top, taken
// with the first note. When it pays, "+8" rises over the table, and "+2" beside it for a tip.
TEST(CustomerTest, ServedSoonItTipsAndThePaymentRisesOverTheTable) {
    struct Case {
        const char* name;
        float tipWithin;
        double serveAfter;  // seconds after sitting
        int worth;          // notes' worth of the pile it leaves
        std::vector<std::string> popUps;
    } cases[] = {
        {"no tips set", 0, 0.5, 4, {"+8"}},
        {"served in time", 2, 0.5, 5, {"+8", "+2"}},
        {"served late", 2, 3, 4, {"+8"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RoomWorld room;
        room.KeepTables({"Table1"});
        Customer* c = room.FirstSeatedCustomer();
        ASSERT_NE(c, nullptr);
        c->tipWithinSeconds = k.tipWithin;
        c->tipNotes = 1;
        c->payPopUp = {"PopUp"};
        c->tipPopUp = {"PopUp"};
        Table* t = c->table.Get();
        room.w.StepSeconds(k.serveAfter);
        t->isFoodDelivered = true;
        c->food = PutDish(room, t);
        c->Eat();
        ASSERT_TRUE(room.StepUntil([&] { return !room.w.All<CashBatch>().empty(); }, c->eatingTime + 3));
        CashBatch* pile = room.w.All<CashBatch>()[0];
        EXPECT_EQ(pile->Worth(), k.worth);
        std::vector<std::string> shown;
        for (auto* text : room.w.All<eng::WorldText>()) shown.push_back(text->Text());
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> want = k.popUps;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want);
        const float overTable = t->transform().Position().y + c->popUpHeight;
        for (auto* text : room.w.All<eng::WorldText>()) EXPECT_GE(text->transform().Position().y, overTable - 0.5f);
        // The first note taken carries the tip; the pile's worth then falls by it too.
        EXPECT_EQ(pile->Take(*pile->money[0].Get()), k.worth - 3);
        room.w.StepSeconds(1.1);
        EXPECT_TRUE(room.w.All<eng::WorldText>().empty()) << "the pop-ups go when they have risen";
    }
}

// A customer faces where it walks, to its chair and out to the exit, however its agent comes
// (here with the rotation update off) and whatever turned the update off while it sat.
TEST(CustomerTest, FacesWhereItWalksToTheChairAndToTheExit) {
    testing_support::Json doc = testing_support::ReadJson(testing_support::Fixture("fixtures/room.json"));
    (*testing_support::ComponentOf(doc["templates"]["Customer"], "NavMeshAgent"))["updateRotation"] = false;
    testing_support::SceneFile file("customer-facing", doc);
    RoomWorld room(file.Path(), 1);
    room.KeepTables({"Table2"});  // its chair lies off the spawn point's facing, the exit behind it
    ASSERT_TRUE(room.StepUntil([&] { return !room.Customers().empty(); }, 3));
    Customer* c = room.Customers()[0];
    auto& agent = *c->GetComponent<eng::NavMeshAgent>();
    Table* t = room.TableNamed("Table2");
    EXPECT_GT(testing_support::FacingItsWay(room.w, agent, [&] { return t->isCustomerSit; }, 8), 0.9f) << "to the chair";
    ASSERT_TRUE(t->isCustomerSit);

    agent.updateRotation = false;
    t->isFoodDelivered = true;
    c->food = PutDish(room, t);
    c->Eat();
    room.w.StepSeconds(c->eatingTime + 2.1);
    ASSERT_TRUE(c->HasLeft());
    EXPECT_GT(testing_support::FacingItsWay(room.w, agent, [] { return false; }, 8), 0.9f) << "to the exit";
}

}  // namespace
}  // namespace dining_test
