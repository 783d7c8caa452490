#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "dining/Table.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "staff/Waiter.h"
#include "support/ShippedScene.h"
#include "support/TestWorld.h"

namespace dining_test {
namespace {

using testing_support::TestWorld;

// The shipped restaurant with everything unlocked and nobody serving: the tables fill up and the
// seated customers stay. Each customer bound for a chair must reach it, never stand blocked by
// those already seated at the neighbouring tables.
TEST(CustomerProgressTest, EveryCustomerBoundForAChairReachesItPastTheSeatedOnes) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        TestWorld w(testing_support::Source("scenes/default.json"), ":memory:", seed);
        testing_support::MarkEverythingPaid(w.engine->Store());
        w.engine->LoadScene();

        struct Watch {
            float best = INFINITY;   // shortest remaining distance seen
            double since = 0;        // game time it was last cut by a few centimetres
        };
        std::map<uint64_t, Watch> watch;
        double worstStall = 0;
        std::string worst;
        const double seconds = 90;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            w.Step();
            const double now = (f + 1) / 60.0;
            for (game::Customer* c : w.All<game::Customer>()) {
                game::Table* t = c->table.Get();
                eng::NavMeshAgent* a = c->agent.Get();
                if (!t || !a || c->HasLeft() || (t->isCustomerSit && t->_Customer.Get() == c)) {
                    watch.erase(testing_support::ObjectId(*c));
                    continue;
                }
                auto [it, fresh] = watch.try_emplace(testing_support::ObjectId(*c));
                Watch& wt = it->second;
                if (fresh) wt.since = now;
                eng::GameObject* chair = t->chairTransform.Get();
                eng::Vec3 d = c->transform().Position() - chair->transform.Position();
                const float left = std::sqrt(d.x * d.x + d.z * d.z);
                if (left < wt.best - 0.05f) {
                    wt.best = left;
                    wt.since = now;
                }
                if (now - wt.since > worstStall) {
                    worstStall = now - wt.since;
                    worst = c->gameObject().Path() + " bound for " + t->gameObject().Path() + ", " +
                            std::to_string(left) + " m from its chair";
                }
            }
        }
        EXPECT_LT(worstStall, 8.0) << "seed " << seed << ": " << worst << " made no progress for " << worstStall << " s";
    }
}

// Two waiters hold a dish nobody has ordered, so they stand and wait right beside the chair, on
// the corner the way out (and the way in from the east) turns round. Standing there, they must
// not hold up a customer for good: it leaves past them to the exit, and the next one comes in
// past them to the chair.
TEST(CustomerProgressTest, WaitingWaitersBesideTheChairHoldNobodyUp) {
    TestWorld w(testing_support::Fixture("fixtures/waiters_in_the_way.json"));
    w.Step();
    std::vector<game::Waiter*> waiters;
    for (eng::Vec3 at : {eng::Vec3{-1.51f, 0, 2.84f}, eng::Vec3{-1.21f, 0, 4.88f}}) {
        eng::GameObject* o = eng::Instantiate(w.scene(), eng::Prefab{"Waiter"}, at, eng::Quat::Identity(), w.ById("room"));
        waiters.push_back(o->GetComponent<game::Waiter>());
    }
    w.Step();
    for (auto* waiter : waiters) waiter->GotoTable();  // no table wants the cake: they wait where they are
    game::Table& table = *w.ById("table")->GetComponent<game::Table>();
    ASSERT_TRUE(w.StepUntil([&] { return table.isCustomerSit; }, 10)) << "the first customer never sat down";
    for (auto* waiter : waiters) ASSERT_TRUE(waiter->GetComponent<eng::NavMeshAgent>()->IsStopped());

    game::Customer* first = table._Customer.Get();
    ASSERT_NE(first, nullptr);
    eng::Ref<game::Customer> leaving(first);
    first->GotoExit();
    const eng::Vec3 door = w.ById("exit-point")->transform.Position();
    auto flat = [](eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    EXPECT_TRUE(w.StepUntil([&] { return !leaving.Get() || flat(leaving->transform().Position(), door) < 1.0f; }, 20))
        << "the leaving customer stands at " << leaving->transform().Position().x << ", "
        << leaving->transform().Position().z;

    // The next one comes in from the east, straight through where the first waiter stands.
    w.ById("spawn")->transform.SetPosition({3, 0, 3});
    w.ById("source")->GetComponent<game::CustomerSpawner>()->SpawnCustomer();
    EXPECT_TRUE(w.StepUntil([&] { return table.isCustomerSit; }, 20)) << "the next customer never reached the chair";
    for (auto* waiter : waiters) EXPECT_TRUE(waiter->GetComponent<eng::NavMeshAgent>()->IsStopped());
}

// A waiter that served this table last, with nothing more to do, stands where it stopped: on
// the chair's side of the table. The next customer must still get to the chair.
TEST(CustomerProgressTest, AnIdleWaiterOnTheChairsSideLetsTheNextCustomerSit) {
    TestWorld w(testing_support::Fixture("fixtures/waiters_in_the_way.json"));
    const eng::Vec3 beside{-3.0f, 0, 2.63f};  // where one stood after serving in the shipped scene
    eng::GameObject* o = eng::Instantiate(w.scene(), eng::Prefab{"Waiter"}, {-1, 0, 0}, eng::Quat::Identity(), w.ById("room"));
    auto* waiter = o->GetComponent<game::Waiter>();
    w.Step();
    waiter->collectedFood = nullptr;
    waiter->Go(beside);
    auto* agent = waiter->GetComponent<eng::NavMeshAgent>();
    ASSERT_TRUE(w.StepUntil([&] { return agent->HasArrived(); }, 5)) << "the waiter never got beside the chair";
    // Its own retry looks for work again meanwhile and finds none: nobody has ordered.

    game::Table& table = *w.ById("table")->GetComponent<game::Table>();
    EXPECT_TRUE(w.StepUntil([&] { return table.isCustomerSit; }, 20)) << "the customer never reached the chair";
    eng::Vec3 at = o->transform.Position();
    EXPECT_LT(std::hypot(at.x - beside.x, at.z - beside.z), 0.3f) << "the idle waiter was moved";
}

}  // namespace
}  // namespace dining_test
