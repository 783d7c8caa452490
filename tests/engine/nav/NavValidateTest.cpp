/*
 * Tests the navigation's self-check from both sides: it must name a broken agent link, and must
 * stay silent while agents stop, hide, leave and join. A fixture puts two walking agents in the
 * crowd. For each fault the links are saved, one is broken, the check's text is searched for the
 * expected words, and the links are put back before the scene goes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "NavTestScenes.h"
#include "engine/nav/NavWorld.h"

namespace eng {

// Reaches inside agents to break one link at a time, as a fault in the navigation would.
struct InvariantBreaker {
    static int& CrowdIndex(NavMeshAgent& a) { return a.crowdIndex_; }
    static int& RegistryIndex(NavMeshAgent& a) { return a.registryIndex_; }
    static int& LiveIndex(NavMeshAgent& a) { return a.liveIndex_; }
    static bool& Parked(NavMeshAgent& a) { return a.parked_; }
    /// The agent's links as they are, to put back before the crowd is torn down.
    static std::function<void()> Keep(NavMeshAgent& a) {
        // Holds the agent by reference and the four links by value, so it must be called while the
        // agent still exists.
        return [&a, c = a.crowdIndex_, r = a.registryIndex_, l = a.liveIndex_, p = a.parked_] {
            a.crowdIndex_ = c;
            a.registryIndex_ = r;
            a.liveIndex_ = l;
            a.parked_ = p;
        };
    }
};

namespace {

using B = InvariantBreaker;
using navtest::kFrame;

/// Two agents walking in the wall scene, both in the crowd.
struct Fixture {
    Scene scene;
    NavMeshAgent* a;
    NavMeshAgent* b;
    Fixture() {
        scene.SetValidateEvery(0);
        navtest::BuildWallScene(scene);
        a = navtest::AddAgent(scene, {-5, 0, 0}, "A");
        b = navtest::AddAgent(scene, {-5, 0, 3}, "B");
        scene.Step(kFrame);
        a->SetDestination({5, 0, 0});
        b->SetDestination({5, 0, 3});
        for (int i = 0; i < 5; ++i) scene.Step(kFrame);
    }
    NavWorld& World() { return scene.System<NavWorld>(); }
};

TEST(NavValidate, EachBrokenLinkIsNamed) {
    // The swaps leave every number in range, so just a check that compares a link with what it
    // points to can find them. The value 1000 lies far beyond a crowd of two.
    const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> cases = {
        {"which holds another agent", [](Fixture& f) { std::swap(B::CrowdIndex(*f.a), B::CrowdIndex(*f.b)); }},
        {"which the crowd does not have", [](Fixture& f) { B::CrowdIndex(*f.a) = 1000; }},
        {"keeps registry place", [](Fixture& f) { std::swap(B::RegistryIndex(*f.a), B::RegistryIndex(*f.b)); }},
        {"the stepped agents are out of step", [](Fixture& f) { std::swap(B::LiveIndex(*f.a), B::LiveIndex(*f.b)); }},
        {"is parked but stands in the crowd", [](Fixture& f) { B::Parked(*f.b) = true; }},
        {"missing from the stepped agents", [](Fixture& f) { B::LiveIndex(*f.a) = -1; }},
    };
    for (const auto& [expected, breakIt] : cases) {
        Fixture f;
        ASSERT_EQ(f.World().AgentCount(), 2);
        // An empty result before the break proves that the text found afterwards comes from the
        // break alone.
        ASSERT_EQ(f.scene.Validate(), "") << expected;
        auto mendA = B::Keep(*f.a), mendB = B::Keep(*f.b);
        breakIt(f);
        const std::string got = f.World().Validate();
        EXPECT_NE(got.find(expected), std::string::npos) << expected << ": got \"" << got << "\"";
        EXPECT_EQ(f.scene.Validate(), got) << "the scene's check includes the navigation's";
        // Leaving the crowd on the way out follows the links: put them back first.
        mendA();
        mendB();
    }
}

TEST(NavValidate, LinksHoldThroughParkingHidingAndDestroying) {
    Fixture f;
    // B drops its path while A is hidden, so neither agent is walking during these five frames.
    f.b->ResetPath();
    f.a->gameObject().SetActive(false);
    for (int i = 0; i < 5; ++i) {
        f.scene.Step(kFrame);
        ASSERT_EQ(f.scene.Validate(), "") << "frame " << i;
    }
    f.a->gameObject().SetActive(true);
    f.scene.Destroy(&f.b->gameObject());
    // A's return, B's destruction and C's arrival all fall between two steps, so the next step has
    // to take in all three at once.
    navtest::AddAgent(f.scene, {-5, 0, -3}, "C")->SetDestination({5, 0, -3});
    for (int i = 0; i < 30; ++i) {
        f.scene.Step(kFrame);
        ASSERT_EQ(f.scene.Validate(), "") << "frame " << i;
    }
}

}  // namespace
}  // namespace eng
