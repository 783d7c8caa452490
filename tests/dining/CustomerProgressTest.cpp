#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dining/Customer.h"
#include "dining/Table.h"
#include "economy/SaveKeys.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/store/KeyValueStore.h"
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

}  // namespace
}  // namespace dining_test
