/*
 * Walks agents over small baked floors one frame at a time and checks where they are, how fast
 * they go and what they report. A test builds its markup, adds agents and steps once so that they
 * join the crowd. It then sets destinations, which are planned in the next step, and steps on
 * until the agents arrive or a time limit ends the wait. Between them the tests cover walking,
 * stopping, parking, avoidance, teleporting, refused requests, and a crowd that grows and shrinks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "NavTestScenes.h"
#include "engine/nav/NavWorld.h"

using namespace eng;
using namespace navtest;

namespace {

// Degrees from +z towards +x: 0 faces +z, 90 faces +x and -90 faces -x. The value jumps at 180, so
// differences between two yaws go through DeltaAngle.
float Yaw(const Transform& t) {
    Vec3 f = t.Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace

TEST(NavMeshAgentWalk, WalksRoundTheWallAndStopsDead) {
    // Once onto the goal itself and once with a stopping distance, since the two end the walk
    // differently.
    for (float stopping : {0.0f, 1.5f}) {
        SCOPED_TRACE(stopping);
        Scene scene;
        BuildWallScene(scene);
        NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
        agent->stoppingDistance = stopping;
        scene.Step(kFrame);
        ASSERT_TRUE(agent->IsOnNavMesh());
        EXPECT_FALSE(agent->hasPath());
        EXPECT_TRUE(std::isinf(agent->remainingDistance()));

        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        // Between this call and the next step the destination is already known but there is no
        // path yet, so the remaining distance stays infinite.
        EXPECT_TRUE(agent->pathPending());
        EXPECT_FALSE(agent->hasPath());
        EXPECT_TRUE(std::isinf(agent->remainingDistance()));
        EXPECT_LT(Distance(agent->destination(), {5, 0, 0}), 0.05f);

        scene.Step(kFrame);
        EXPECT_FALSE(agent->pathPending());
        EXPECT_TRUE(agent->hasPath());
        float remaining = agent->remainingDistance();
        // The straight line is 10, so a distance in this range can only belong to a way round the
        // wall.
        EXPECT_GT(remaining, 15.5f);
        EXPECT_LT(remaining, 18.0f);

        // Sampled each second: the remaining distance only falls, and the walk never cuts the wall.
        float lastSecond = remaining;
        bool arrived = false;
        // Gives the walk about 20 seconds. Counting from 1 makes each check at a multiple of 60
        // fall a full 60 steps after the last reading.
        for (int frame = 1; frame < 20 * 60 && !arrived; ++frame) {
            scene.Step(kFrame);
            Vec3 p = agent->transform().Position();
            ASSERT_FALSE(InWall(p, 0.2f)) << p.x << ", " << p.z;
            EXPECT_NEAR(p.y, 0.0f, 0.1f);
            arrived = agent->HasArrived();
            if (frame % 60 == 0 && !arrived) {
                float now = agent->remainingDistance();
                // Asks for more than one unit of progress per second, so an agent that crawls or
                // circles fails.
                EXPECT_LT(now, lastSecond - 1.0f);
                lastSecond = now;
            }
        }
        ASSERT_TRUE(arrived);
        EXPECT_LE(agent->remainingDistance(), stopping + 1e-4f);
        EXPECT_EQ(agent->velocity().SqrLength(), 0.0f);
        EXPECT_TRUE(agent->hasPath());
        float end = Distance(agent->transform().Position(), {5, 0, 0});
        if (stopping == 0.0f) {
            EXPECT_LT(end, 1e-3f);
        } else {
            // With a stopping distance of 1.5 the agent must halt short of the goal, and not much
            // earlier or later than asked.
            EXPECT_GT(end, 1.0f);
            EXPECT_LT(end, 1.6f);
        }
        // It stays put and at rest once there.
        Vec3 at = agent->transform().Position();
        for (int i = 0; i < 30; ++i) scene.Step(kFrame);
        // Exact equality, so even a slow drift at rest fails.
        EXPECT_EQ(agent->transform().Position(), at);
        EXPECT_EQ(agent->velocity().SqrLength(), 0.0f);
    }
}

TEST(NavMeshAgentWalk, TurnsTowardsItsWayAtAngularSpeed) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
    agent->transform().SetRotation(Quat::Euler(0, -90, 0));  // facing -x, the way is +x
    agent->angularSpeed = 90;
    scene.Step(kFrame);
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    float last = Yaw(agent->transform());
    EXPECT_NEAR(last, -90, 0.01f);
    float turned = 0;
    // It has to turn from -90 to 90, a half turn that takes two seconds at this speed, so it is
    // still turning throughout these 60 frames.
    for (int i = 0; i < 60; ++i) {
        scene.Step(kFrame);
        float now = Yaw(agent->transform());
        // 90 degrees a second is 1.5 degrees in a frame of a sixtieth; the 0.01 is for rounding.
        EXPECT_LE(std::fabs(DeltaAngle(last, now)), 90 * kFrame + 0.01f);
        // Adds up the size of each turn, since a half turn may go either way round.
        turned += std::fabs(DeltaAngle(last, now));
        last = now;
    }
    EXPECT_GT(turned, 80.0f);  // about a second of turning at 90 degrees a second
    ASSERT_TRUE(StepUntil(scene, 10, [&] { return agent->HasArrived(); }));
    EXPECT_NEAR(DeltaAngle(Yaw(agent->transform()), 90), 0, 1.0f);

    // With turning off, the facing is left alone.
    agent->updateRotation = false;
    agent->transform().SetRotation(Quat::Euler(0, 30, 0));
    ASSERT_TRUE(agent->SetDestination({-5, 0, 0}));
    ASSERT_TRUE(StepUntil(scene, 10, [&] { return agent->HasArrived(); }));
    EXPECT_NEAR(Yaw(agent->transform()), 30, 0.01f);
}

TEST(NavMeshAgentWalk, StopHoldsItsPlaceAndResumeCarriesOn) {
    Scene scene;
    BuildWallScene(scene);
    NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
    scene.Step(kFrame);
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    // Long enough to be at walking pace, so that stopping has a speed to take away.
    for (int i = 0; i < 60; ++i) scene.Step(kFrame);
    ASSERT_GT(agent->velocity().Length(), 1.0f);
    float before = agent->remainingDistance();

    agent->SetStopped(true);
    EXPECT_TRUE(agent->IsStopped());
    // Checked before a step has run: the velocity must drop to zero in the call itself.
    EXPECT_EQ(agent->velocity().SqrLength(), 0.0f);
    // The place to hold is taken after one more step and must then stay exactly the same for 90
    // frames.
    scene.Step(kFrame);
    Vec3 held = agent->transform().Position();
    for (int i = 0; i < 90; ++i) scene.Step(kFrame);
    EXPECT_EQ(agent->transform().Position(), held);
    EXPECT_EQ(agent->velocity().SqrLength(), 0.0f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_LT(Distance(agent->destination(), {5, 0, 0}), 0.05f);
    // The distance was read before that last step, hence the small allowance.
    EXPECT_NEAR(agent->remainingDistance(), before, 0.2f);
    EXPECT_FALSE(agent->HasArrived());

    agent->SetStopped(false);
    scene.Step(kFrame);
    EXPECT_GT(Distance(agent->transform().Position(), held), 0.0f);
    // Resuming goes on along the path it kept; nothing is planned again.
    EXPECT_FALSE(agent->pathPending());
    ASSERT_TRUE(StepUntil(scene, 15, [&] { return agent->HasArrived(); }));
    EXPECT_LT(Distance(agent->transform().Position(), {5, 0, 0}), 1e-3f);
}

TEST(NavMeshAgentWalk, InactiveAgentStandsStillAndCarriesOnWhenShown) {
    for (bool disableComponent : {false, true}) {
        SCOPED_TRACE(disableComponent ? "component disabled" : "object inactive");
        Scene scene;
        BuildWallScene(scene);
        NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
        scene.Step(kFrame);
        NavWorld& nav = scene.System<NavWorld>();
        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        for (int i = 0; i < 60; ++i) scene.Step(kFrame);
        EXPECT_EQ(nav.AgentCount(), 1);

        // Switches the agent off or on by one of two ways, the component or its whole object,
        // which must act alike.
        auto show = [&](bool on) {
            if (disableComponent)
                agent->enabled = on;
            else
                agent->gameObject().SetActive(on);
        };
        show(false);
        // The agent leaves the crowd during this step, so its resting place is read after it.
        scene.Step(kFrame);
        Vec3 held = agent->transform().Position();
        for (int i = 0; i < 60; ++i) scene.Step(kFrame);
        EXPECT_EQ(agent->transform().Position(), held);
        EXPECT_EQ(agent->velocity().SqrLength(), 0.0f);
        // An inactive agent is taken out of the crowd, not just held still in it.
        EXPECT_EQ(nav.AgentCount(), 0);

        show(true);
        // No new destination is given here: the old one has to survive the time spent outside the
        // crowd.
        ASSERT_TRUE(StepUntil(scene, 15, [&] { return agent->HasArrived(); }));
        EXPECT_LT(Distance(agent->transform().Position(), {5, 0, 0}), 1e-3f);
    }
}

TEST(NavMeshAgentWalk, WalksOntoFloorThatWasInactiveAtBake) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {10, 0.2f, 10}});
    // The trailing false makes this floor inactive. It spans x from 5 to 15 and meets the first
    // floor at x = 5, so the goal at x = 12 can be reached only if inactive markup was baked too.
    AddWalkable(scene, {{10, -0.1f, 0}, {10, 0.2f, 10}, {}, {1, 1, 1}, false}, "LockedRoom");
    NavMeshAgent* agent = AddAgent(scene, {0, 0, 0});
    scene.Step(kFrame);
    ASSERT_TRUE(agent->SetDestination({12, 0, 2}));
    ASSERT_TRUE(StepUntil(scene, 10, [&] { return agent->HasArrived(); }));
    EXPECT_LT(Distance(agent->transform().Position(), {12, 0, 2}), 1e-3f);
}

TEST(NavMeshAgentWalk, CrossingAgentsKeepTheirDistance) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    NavMeshAgent* a = AddAgent(scene, {-5, 0, 0}, "A");
    // Set 0.1 to the side, so the two meet almost head-on and have to give way to each other.
    NavMeshAgent* b = AddAgent(scene, {5, 0, 0.1f}, "B");
    scene.Step(kFrame);
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-5, 0, 0.1f}));
    float closest = std::numeric_limits<float>::infinity();
    bool both = StepUntil(scene, 30, [&] {
        Vec3 d = a->transform().Position() - b->transform().Position();
        // Measured on the ground plane, leaving height out. The 0.7 below lets them press together
        // a little but not walk through each other.
        closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
        return a->HasArrived() && b->HasArrived();
    });
    EXPECT_TRUE(both);
    EXPECT_GT(closest, 0.7f * (a->radius + b->radius));
    EXPECT_LT(Distance(a->transform().Position(), {5, 0, 0}), 0.1f);
    EXPECT_LT(Distance(b->transform().Position(), {-5, 0, 0.1f}), 0.1f);
}

TEST(NavMeshAgentWalk, WalkerWhoseGoalIsTakenWaitsBesideItUntilItLeaves) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    NavMeshAgent* sitter = AddAgent(scene, {0, 0, 0}, "Sitter");
    NavMeshAgent* walker = AddAgent(scene, {-5, 0, 0}, "Walker");
    scene.Step(kFrame);
    // Sending the sitter to where it already stands gives it a goal to hold, so it belongs at the
    // very place the walker wants.
    ASSERT_TRUE(sitter->SetDestination({0, 0, 0}));
    ASSERT_TRUE(walker->SetDestination({0, 0, 0}));
    float closest = std::numeric_limits<float>::infinity();
    bool waiting = StepUntil(scene, 6, [&] {
        closest = std::min(closest, Distance(sitter->transform().Position(), walker->transform().Position()));
        // Counts as arrived although the goal is taken; without that the walker would push at the
        // sitter for as long as it sits there.
        return walker->HasArrived();
    });
    ASSERT_TRUE(waiting);
    EXPECT_GT(closest, 0.7f * (sitter->radius + walker->radius));
    // At rest beside the sitter, and honest about how far the goal still is.
    Vec3 at = walker->transform().Position();
    for (int i = 0; i < 60; ++i) scene.Step(kFrame);
    EXPECT_EQ(walker->transform().Position(), at);
    EXPECT_EQ(walker->velocity().SqrLength(), 0.0f);
    EXPECT_GT(walker->remainingDistance(), 0.7f);
    EXPECT_LT(walker->remainingDistance(), 1.5f);
    EXPECT_LT(Distance(sitter->transform().Position(), {0, 0, 0}), 1e-3f);

    ASSERT_TRUE(sitter->SetDestination({6, 0, 6}));
    // The walker already reports that it has arrived while it waits, so the remaining distance is
    // needed to tell that it has moved on to the goal itself.
    ASSERT_TRUE(StepUntil(scene, 10, [&] { return walker->HasArrived() && walker->remainingDistance() < 0.01f; }));
    EXPECT_LT(Distance(walker->transform().Position(), {0, 0, 0}), 1e-3f);
}

// A parked agent (a customer sitting) is no obstacle: a walker goes straight through its place,
// the crowd holds one agent fewer, and on resuming it walks on from where it stood.
TEST(NavMeshAgentWalk, ParkedAgentIsNoObstacleAndResumesFromItsPlace) {
    // Run first with a merely stopped sitter to show the contrast: that one stays in the crowd and
    // is walked around.
    for (bool park : {false, true}) {
        Scene scene;
        AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
        NavMeshAgent* sitter = AddAgent(scene, {0, 0, 0}, "Sitter");
        NavMeshAgent* walker = AddAgent(scene, {-5, 0, 0}, "Walker");
        scene.Step(kFrame);
        ASSERT_TRUE(sitter->SetDestination({0, 0, 0}));
        ASSERT_TRUE(StepUntil(scene, 2, [&] { return sitter->HasArrived(); }));
        if (park) sitter->Park();
        else sitter->SetStopped(true);
        scene.Step(kFrame);
        EXPECT_EQ(scene.System<NavWorld>().AgentCount(), park ? 1 : 2);
        EXPECT_TRUE(sitter->IsStopped());
        EXPECT_EQ(sitter->IsParked(), park);
        EXPECT_TRUE(sitter->hasPath());
        const Vec3 seat = sitter->transform().Position();

        ASSERT_TRUE(walker->SetDestination({5, 0, 0}));
        float closest = std::numeric_limits<float>::infinity();
        ASSERT_TRUE(StepUntil(scene, 10, [&] {
            // Measured to the noted seat. The sitter must not move during the walk, which is
            // checked right after it.
            closest = std::min(closest, Distance(seat, walker->transform().Position()));
            return walker->HasArrived();
        }));
        if (park) EXPECT_LT(closest, 0.2f) << "walked straight through the parked agent's place";
        else EXPECT_GT(closest, 0.7f * (sitter->radius + walker->radius)) << "went round the standing one";
        EXPECT_EQ(sitter->transform().Position(), seat);

        ASSERT_TRUE(sitter->SetDestination({0, 0, 6}));
        // Ends a park as well as a stop. The new destination was given before this, so an agent
        // that is still held has to accept one.
        sitter->SetStopped(false);
        EXPECT_FALSE(sitter->IsParked());
        ASSERT_TRUE(StepUntil(scene, 10, [&] { return sitter->HasArrived(); }));
        EXPECT_LT(Distance(sitter->transform().Position(), {0, 0, 6}), 0.05f);
        EXPECT_EQ(scene.System<NavWorld>().AgentCount(), 2);
    }
}

TEST(NavMeshAgentWalk, CrowdAtALowerRateStillMovesObjectsEveryFrame) {
    // Frames to walk round the wall with the crowd updated every frame, to compare with.
    int everyFrame = 0;
    // Rate 0 has to come first: its frame count is what the other rates are compared with.
    for (float rate : {0.0f, 30.0f, 20.0f}) {
        SCOPED_TRACE(rate);
        Scene scene;
        BuildWallScene(scene);
        SetNavigationSettings(scene, {{"crowdRate", rate}});
        NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
        scene.Step(kFrame);
        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        std::vector<float> steps;  // how far the object went each frame of the walk
        Vec3 last = agent->transform().Position();
        int frames = 0;
        for (; frames < 20 * 60 && !agent->HasArrived(); ++frames) {
            scene.Step(kFrame);
            const Vec3 p = agent->transform().Position();
            ASSERT_FALSE(InWall(p, 0.2f)) << p.x << ", " << p.z;
            // Leaves out the first half second of gathering speed and the last two units of
            // slowing down, so that only steps at full speed are compared.
            if (frames > 30 && Distance(p, {5, 0, 0}) > 2.0f) steps.push_back(Distance(p, last));
            last = p;
        }
        ASSERT_TRUE(agent->HasArrived());
        if (rate == 0) everyFrame = frames;
        // Allows a tenth more or fewer frames; the division is between whole numbers.
        EXPECT_NEAR(frames, everyFrame, everyFrame / 10);
        // At full speed the object moves by about the same each frame, between updates too.
        ASSERT_GT(steps.size(), 60u);
        std::sort(steps.begin(), steps.end());
        // Compared with the median step. At 30 updates a second and 60 frames, an object moved
        // only by the updates would stand still every other frame, and its smallest step would be
        // 0.
        EXPECT_GT(steps.front(), 0.5f * steps[steps.size() / 2]);
        EXPECT_LT(steps.back(), 1.5f * steps[steps.size() / 2]);

        // Parked, it stands where the crowd has it, on the goal, not somewhere behind.
        agent->Park();
        EXPECT_LT(Distance(agent->transform().Position(), {5, 0, 0}), 0.05f);
        // Three frames span a whole interval between updates even at the lowest rate of 20.
        for (int i = 0; i < 3; ++i) scene.Step(kFrame);
        EXPECT_LT(Distance(agent->transform().Position(), {5, 0, 0}), 0.05f);
    }
}

TEST(NavMeshAgentWalk, ArrivedAgentPushedOffItsGoalWalksBack) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    NavMeshAgent* sitter = AddAgent(scene, {0, 0, 0}, "Sitter");
    NavMeshAgent* intruder = AddAgent(scene, {5, 0, 5}, "Intruder");
    scene.Step(kFrame);
    ASSERT_TRUE(sitter->SetDestination({0, 0, 0}));
    scene.Step(kFrame);
    ASSERT_TRUE(sitter->HasArrived());

    // Dropped half onto the sitter: the crowd's collisions shove both apart.
    ASSERT_TRUE(intruder->Warp({0.3f, 0, 0}));
    for (int i = 0; i < 30; ++i) scene.Step(kFrame);
    EXPECT_GT(Distance(sitter->transform().Position(), intruder->transform().Position()), 0.8f);
    EXPECT_GT(Distance(sitter->transform().Position(), {0, 0, 0}), 0.3f);

    // Sends the intruder away, so that the sitter's goal is free to go back to.
    ASSERT_TRUE(intruder->SetDestination({5, 0, 5}));
    bool resumed = false;
    bool back = StepUntil(scene, 10, [&] {
        // The sitter must be seen as not arrived at least once. Otherwise an arrival still
        // reported from before the push could pass for a walk back.
        resumed = resumed || !sitter->HasArrived();
        return resumed && sitter->HasArrived() && sitter->remainingDistance() < 0.01f;
    });
    EXPECT_TRUE(resumed);
    ASSERT_TRUE(back);
    EXPECT_LT(Distance(sitter->transform().Position(), {0, 0, 0}), 1e-3f);
}

TEST(NavMeshAgentPlacement, WarpAndMovingTheObjectTeleport) {
    Scene scene;
    BuildWallScene(scene);
    NavMeshAgent* agent = AddAgent(scene, {-5, 0.8f, 0});  // above the floor: joins on it
    scene.Step(kFrame);
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_NEAR(agent->transform().Position().y, 0.0f, 0.1f);
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    for (int i = 0; i < 30; ++i) scene.Step(kFrame);

    // Warping in the middle of a walk keeps the destination and drops the old path, so a new one
    // is pending at once.
    ASSERT_TRUE(agent->Warp({4, 0, -3}));
    EXPECT_LT(Distance(agent->transform().Position(), {4, 0, -3}), 1e-3f);
    EXPECT_TRUE(agent->pathPending());
    scene.Step(kFrame);
    // From (4, -3) to (5, 0) is about 3.16 in a straight line.
    EXPECT_LT(agent->remainingDistance(), 3.3f);  // planned afresh from the new spot

    // A point with no mesh near it is refused, and the agent keeps its place and carries on with
    // its walk.
    EXPECT_FALSE(agent->Warp({100, 0, 100}));
    Vec3 before = agent->transform().Position();
    scene.Step(kFrame);
    EXPECT_LT(Distance(agent->transform().Position(), before), 0.1f);

    // Game code moving the object counts as a warp.
    agent->transform().SetPosition({-5, 0, 5});
    scene.Step(kFrame);
    EXPECT_LT(Distance(agent->transform().Position(), {-5, 0, 5}), 0.1f);
    // The straight line from the new place is about 11.2. More than 12 shows that the path was
    // planned again and leads round the wall.
    EXPECT_GT(agent->remainingDistance(), 12.0f);
    ASSERT_TRUE(StepUntil(scene, 15, [&] { return agent->HasArrived(); }));
}

TEST(NavMeshAgentPlacement, BaseOffsetRaisesTheObject) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {10, 0.2f, 10}});
    NavMeshAgent* agent = AddAgent(scene, {0, 1, 0});
    agent->baseOffset = 1.0f;
    scene.Step(kFrame);
    // The destination is given at floor height. The offset lifts just the object, so it ends at y
    // = 1 above the goal.
    ASSERT_TRUE(agent->SetDestination({3, 0, 0}));
    ASSERT_TRUE(StepUntil(scene, 5, [&] { return agent->HasArrived(); }));
    EXPECT_NEAR(agent->transform().Position().y, 1.0f, 0.1f);
    EXPECT_NEAR(agent->transform().Position().x, 3.0f, 1e-3f);
}

TEST(NavMeshAgentPlacement, BadDestinationsAreRefused) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {10, 0.2f, 10}});
    NavMeshAgent* agent = AddAgent(scene, {0, 0, 0});
    scene.Step(kFrame);
    ASSERT_TRUE(agent->SetDestination({2, 0, 2}));
    EXPECT_FALSE(agent->SetDestination({40, 0, 40}));
    // A refused destination must leave the earlier one in force.
    EXPECT_LT(Distance(agent->destination(), {2, 0, 2}), 0.05f);

    // Near the mesh is fine: the destination snaps onto it.
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // The floor ends at x = 5 and the mesh is drawn in from the edge for the agent's radius, so
    // the nearest walkable point is near 4.6.
    EXPECT_NEAR(agent->destination().x, 4.6f, 0.15f);

    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    // With no path, the destination reads as the agent's own position.
    EXPECT_EQ(agent->destination(), agent->transform().Position());

    agent->gameObject().SetActive(false);
    // The step lets the agent leave the crowd; after that it refuses both a destination and a
    // warp.
    scene.Step(kFrame);
    EXPECT_FALSE(agent->SetDestination({2, 0, 2}));
    EXPECT_FALSE(agent->Warp({2, 0, 2}));
}

TEST(NavMeshAgentCrowd, GrowsPastItsFirstCapacityAndFreesPlaces) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {30, 0.2f, 30}});
    // Room for 4 at first, while 10 agents join in the same step, so the crowd has to grow right
    // away.
    SetNavigationSettings(scene, {{"maxAgents", 4}});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 10; ++i) agents.push_back(AddAgent(scene, {-10.0f + 2.0f * i, 0, -10}));
    scene.Step(kFrame);
    NavWorld& nav = scene.System<NavWorld>();
    EXPECT_EQ(nav.AgentCount(), 10);
    EXPECT_GE(nav.CrowdCapacity(), 10);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(agents[i]->SetDestination({-10.0f + 2.0f * i, 0, 10}));
    // One more joining a full crowd while the others walk.
    NavMeshAgent* late = nullptr;
    for (int i = 0; i < 10 * 60; ++i) {
        // A second into the walk, 8 more agents join. The ones already walking must keep their
        // destinations if the crowd is made anew to fit them.
        if (i == 60) {
            for (int k = 0; k < 7; ++k) AddAgent(scene, {12, 0, -12.0f + 2.0f * k}, "Extra");
            late = AddAgent(scene, {12, 0, 12}, "Late");
        }
        scene.Step(kFrame);
    }
    // 10 at the start, 7 extra and 1 late make 18; destroying two of them below leaves 16.
    EXPECT_EQ(nav.AgentCount(), 18);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(agents[i]->HasArrived());
        EXPECT_LT(Distance(agents[i]->transform().Position(), {-10.0f + 2.0f * i, 0, 10}), 0.1f);
    }
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->IsOnNavMesh());

    scene.Destroy(&agents[0]->gameObject());
    scene.Destroy(&late->gameObject());
    scene.Step(kFrame);
    EXPECT_EQ(nav.AgentCount(), 16);
}

TEST(NavMeshAgentWalk, RemainingAtMostAgreesWithTheRemainingDistanceAllTheWay) {
    // Asked first in each frame, before anything has worked out the path's length.
    for (float within : {0.0f, 0.3f, 1.5f, 4.0f, 9.0f, 16.5f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(within);
        Scene scene;
        BuildWallScene(scene);
        NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
        agent->stoppingDistance = 0.2f;
        scene.Step(kFrame);
        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        int near = 0;
        for (int frame = 0; frame < 12 * 60; ++frame) {
            // Must stay ahead of remainingDistance: asked afterwards, it could lean on a length
            // that call had already worked out.
            const bool atMost = agent->RemainingAtMost(within);
            const float remaining = agent->remainingDistance();
            ASSERT_EQ(atMost, remaining <= within) << "frame " << frame << ", remaining " << remaining;
            if (atMost) ++near;
            // Parks at the end of frames 199, 399 and 599 and resumes in the frame after, once the
            // question has been asked of the parked agent.
            if (frame % 200 == 199) agent->Park();  // parked, it keeps the distance it had
            if (frame % 200 == 0 && frame > 0) agent->SetStopped(false);
            scene.Step(kFrame);
        }
        EXPECT_TRUE(agent->HasArrived() || agent->IsParked());
        // The agent may stop up to 0.2 short of its goal, so for a limit of 0 the answer may stay
        // false all the way.
        if (within >= 0.3f) {
            EXPECT_GT(near, 0) << "the walk came that near";
        }
    }
}
