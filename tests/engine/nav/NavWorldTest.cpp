/*
 * Bakes small scenes of boxes and questions the mesh that comes out: where the nearest walkable
 * point is, how a path runs, how many tiles there are and why a bake failed. The tests put markup
 * and settings in before they first ask NavWorld anything, and the answers come without a step in
 * between. Markup added after that counts only once Rebuild has run. Bounds are loose where the
 * mesh only approximates the boxes and tight where the answer should be exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "NavTestScenes.h"
#include "engine/nav/NavWorld.h"

using namespace eng;
using namespace navtest;

namespace {

float PathLength(const std::vector<Vec3>& path) {
    float sum = 0;
    // Starting at 1 gives 0 for an empty path or a single point, with no size() - 1 to wrap round.
    for (size_t i = 1; i < path.size(); ++i) sum += Distance(path[i - 1], path[i]);
    return sum;
}

// Walks every segment in 2 cm steps and reports whether any point enters the grown wall.
bool PathEntersWall(const std::vector<Vec3>& path, float margin) {
    for (size_t i = 1; i < path.size(); ++i) {
        // The added 1 keeps steps above zero, so two equal points do not lead to a division by
        // zero below.
        int steps = static_cast<int>(Distance(path[i - 1], path[i]) / 0.02f) + 1;
        for (int k = 0; k <= steps; ++k)
            if (InWall(Lerp(path[i - 1], path[i], static_cast<float>(k) / steps), margin)) return true;
    }
    return false;
}

}  // namespace

TEST(NavWorldBake, ObstacleIsCutWithTheAgentRadiusAroundIt) {
    // Two radii show that the cut follows the setting. The accepted clearances are 0.08 to 0.45 m
    // for 0.2 and 0.48 to 0.85 m for 0.6; they do not overlap, so one fixed cut could not pass
    // both.
    for (float radius : {0.2f, 0.6f}) {
        SCOPED_TRACE(radius);
        Scene scene;
        BuildWallScene(scene);
        SetNavigationSettings(scene, {{"agentRadius", radius}});
        NavWorld& nav = scene.System<NavWorld>();
        ASSERT_TRUE(nav.HasMesh());
        EXPECT_FLOAT_EQ(nav.BakeSettings().agentRadius, radius);

        // The nearest walkable point to the middle of the wall is beside it, one radius out.
        auto p = nav.SamplePosition({0, 0, 0}, 3.0f);
        ASSERT_TRUE(p.has_value());
        // Both sides of the wall are equally near to its middle, so either sign of x is a right
        // answer.
        float clearance = std::fabs(p->x) - kWallHalfThickness;
        EXPECT_GT(clearance, radius - 0.12f);
        EXPECT_LT(clearance, radius + 0.25f);
        EXPECT_NEAR(p->y, 0.0f, 0.1f);
        // Past the wall's end the floor is whole again.
        EXPECT_TRUE(nav.SamplePosition({0, 0, kWallHalfLength + radius + 0.4f}, 0.05f).has_value());
    }
}

TEST(NavWorldBake, PathGoesRoundTheWallForEveryPartitionAndTiling) {
    struct Case {
        const char* partition;
        int tileSize;
        float detailSampleDistance = 0.6f;  // 0: flat polygons, no height detail
    };
    // A tile size of 0 bakes the floor as a single tile, checked below. The last two rows repeat
    // earlier ones without height detail, which must not change the route.
    const Case cases[] = {{"watershed", 128}, {"monotone", 128}, {"layers", 128}, {"watershed", 0}, {"layers", 32},
                          {"monotone", 16}, {"watershed", 128, 0.0f}, {"layers", 32, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partition) + " tile " + std::to_string(c.tileSize) + " detail " +
                     std::to_string(c.detailSampleDistance));
        Scene scene;
        BuildWallScene(scene);
        SetNavigationSettings(scene, {{"partition", c.partition}, {"tileSize", c.tileSize},
                                      {"detailSampleDistance", c.detailSampleDistance}});
        NavWorld& nav = scene.System<NavWorld>();
        std::vector<Vec3> path = nav.FindPath({-5, 0, 0}, {5, 0, 0});
        // Start, at least one corner and end: a path of two points would run straight through the
        // wall.
        ASSERT_GE(path.size(), 3u);
        EXPECT_LT(Distance(path.front(), {-5, 0, 0}), 0.1f);
        EXPECT_LT(Distance(path.back(), {5, 0, 0}), 0.1f);
        EXPECT_FALSE(PathEntersWall(path, 0.2f));
        // Round an end of the wall: at least 2 * sqrt(5² + 6²).
        EXPECT_GT(PathLength(path), 15.5f);
        // With 0.4 m kept from the wall, the corners lie near (±0.65, 6.4). The legs are then 7.74
        // m each and the stretch between them 1.3 m, 16.8 m in all, so 18 leaves room for rounding
        // but not for a real detour.
        EXPECT_LT(PathLength(path), 18.0f);
        if (c.tileSize == 16) {
            EXPECT_GT(nav.Stats().tiles, 100);
        }
        if (c.tileSize == 0) {
            EXPECT_EQ(nav.Stats().tiles, 1);
        }
    }
}

TEST(NavWorldBake, InactiveMarkupIsBakedToo) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {10, 0.2f, 10}});
    // A room next door that opens later, and a counter in it that is hidden for now.
    GameObject* room = scene.CreateObject("LockedRoom");
    room->SetActive(false);
    GameObject* floor = AddWalkable(scene, {{10, -0.1f, 0}, {10, 0.2f, 10}}, "RoomFloor");
    // The floor is itself active and hidden just through its parent, while the counter below is
    // switched off directly, so both ways of being inactive are covered. The room floor starts at
    // x = 5, where the first floor ends, and the path has to cross that seam.
    floor->SetParent(room);
    AddObstacle(scene, {{10, 0.5f, 3}, {2, 1, 2}, {}, {1, 1, 1}, false}, "Counter");

    NavWorld& nav = scene.System<NavWorld>();
    std::vector<Vec3> path = nav.FindPath({0, 0, 0}, {12, 0, -2});
    ASSERT_FALSE(path.empty());
    EXPECT_LT(Distance(path.back(), {12, 0, -2}), 0.1f);
    // The counter covers z = 2 to 4 and x = 9 to 11, so its middle is 1 m from the nearest edge
    // and a search of 0.5 m finds no floor.
    EXPECT_FALSE(nav.SamplePosition({10, 0, 3}, 0.5f).has_value());
}

TEST(NavWorldBake, WalkableFaceFollowsTheObjectsPlacement) {
    struct Case {
        const char* name;
        BoxPlacement box;
        Vec3 inside;   // well within the face, after the agent radius is taken off its edges
        Vec3 outside;  // beyond it
        float topY;
    };
    // The points are chosen to fail if part of the placement is ignored. Turned by 45 degrees, the
    // square of half width 2 reaches 2.83 along z, so z = 1.8 is well inside; (1.5, 1.5) lies 2.12
    // from the middle towards an edge at 2, so it is outside, though an unturned square would hold
    // it. Scaled, the 1 m box is 6 m by 2 m. Upside down, the walkable face is the one that ends
    // up on top, at 1 + 0.5 = 1.5.
    const Case cases[] = {
        {"plain", {{0, 0, 0}, {4, 1, 4}}, {1, 0.5f, 1}, {0, 0.5f, 2.2f}, 0.5f},
        {"turned 45 about y", {{0, 0, 0}, {4, 1, 4}, {0, 45, 0}}, {0, 0.5f, 1.8f}, {1.5f, 0.5f, 1.5f}, 0.5f},
        {"scaled", {{0, 0, 0}, {1, 0.2f, 1}, {}, {6, 1, 2}}, {2, 0.1f, 0}, {0, 0.1f, 1.5f}, 0.1f},
        {"raised", {{3, 1.5f, 0}, {4, 1, 4}}, {4, 2, 1}, {3, 2, 2.5f}, 2.0f},
        {"upside down", {{0, 1, 0}, {4, 1, 4}, {180, 0, 0}}, {1, 1.5f, 1}, {0, 1.5f, 2.2f}, 1.5f},
        {"gentle ramp", {{0, 0, 0}, {6, 0.2f, 4}, {0, 0, 20}}, {0, 0.1f, 0}, {0, 0.1f, 2.2f}, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        AddWalkable(scene, c.box);
        NavWorld& nav = scene.System<NavWorld>();
        ASSERT_TRUE(nav.HasMesh());
        auto in = nav.SamplePosition(c.inside, 0.3f);
        ASSERT_TRUE(in.has_value());
        // The tight limit in x and z shows that the point was on the mesh already and was not
        // pulled in from beyond an edge; height gets more room.
        EXPECT_NEAR(in->x, c.inside.x, 0.01f);
        EXPECT_NEAR(in->z, c.inside.z, 0.01f);
        EXPECT_NEAR(in->y, c.topY, 0.12f);
        EXPECT_FALSE(nav.SamplePosition(c.outside, 0.25f).has_value());
    }
}

TEST(NavWorldBake, TooSteepOrEmptyMarkupBakesNothing) {
    Scene steep;
    // The same box as the gentle ramp above, tilted by 60 degrees where 20 was still walkable.
    AddWalkable(steep, {{0, 0, 0}, {6, 0.2f, 4}, {0, 0, 60}});
    EXPECT_FALSE(steep.System<NavWorld>().HasMesh());
    EXPECT_TRUE(steep.System<NavWorld>().FindPath({0, 0, 0}, {1, 0, 0}).empty());

    Scene empty;
    NavWorld& nav = empty.System<NavWorld>();
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 10.0f).has_value());
    NavMeshAgent* agent = AddAgent(empty, {0, 0, 0});
    // Without a mesh the request is refused at once, and a step afterwards does not put the agent
    // on one.
    EXPECT_FALSE(agent->SetDestination({1, 0, 0}));
    empty.Step(kFrame);
    EXPECT_FALSE(agent->IsOnNavMesh());
}

TEST(NavWorldBake, UnreachableTargetGivesPathToTheNearestReachablePoint) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {6, 0.2f, 6}});
    // The island starts at x = 7 and leaves a gap of 4 m, so no path can join the two floors.
    AddWalkable(scene, {{10, -0.1f, 0}, {6, 0.2f, 6}}, "Island");
    NavWorld& nav = scene.System<NavWorld>();
    std::vector<Vec3> path = nav.FindPath({0, 0, 0}, {10, 0, 0});
    ASSERT_FALSE(path.empty());
    // The near floor ends at x = 3, less the agent radius.
    EXPECT_NEAR(path.back().x, 2.6f, 0.15f);
    EXPECT_NEAR(path.back().z, 0.0f, 0.15f);
}

TEST(NavWorldBake, RebuildTakesInMarkupAddedLater) {
    Scene scene;
    AddWalkable(scene, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    NavWorld& nav = scene.System<NavWorld>();
    NavMeshAgent* agent = AddAgent(scene, {-5, 0, 0});
    scene.Step(kFrame);
    EXPECT_NEAR(PathLength(nav.FindPath({-5, 0, 0}, {5, 0, 0})), 10.0f, 0.01f);

    AddObstacle(scene, {{0, 1, 0}, {2 * kWallHalfThickness, 2, 2 * kWallHalfLength}}, "Wall");
    EXPECT_NEAR(PathLength(nav.FindPath({-5, 0, 0}, {5, 0, 0})), 10.0f, 0.01f);  // not baked yet
    nav.Rebuild();
    EXPECT_GT(PathLength(nav.FindPath({-5, 0, 0}, {5, 0, 0})), 15.5f);
    // The agent was there before the rebuild and must still be registered, once, and able to walk
    // on the new mesh.
    EXPECT_EQ(nav.AgentCount(), 1);
    EXPECT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_TRUE(StepUntil(scene, 15, [&] { return agent->HasArrived(); }));
    EXPECT_LT(Distance(agent->transform().Position(), {5, 0, 0}), 0.06f);
}

TEST(NavWorldBake, AFailedBakeNamesItsStep) {
    // A floor too wide for a bake (the load refuses it; moved there in play it is met at the bake).
    Scene wide;
    AddWalkable(wide, {{0, -0.1f, 0}, {400, 0.2f, 400}});
    EXPECT_FALSE(wide.System<NavWorld>().HasMesh());
    EXPECT_EQ(wide.System<NavWorld>().Stats().failure, "grid");

    // A stop signal between tiles.
    std::atomic<bool> stop{true};
    // The bake is given the address of a local variable, so it has to be set back to null before
    // the test returns. The checks in between are EXPECTs, which do not leave early and skip that.
    SetNavBakeCancelFlag(&stop);
    Scene stopped;
    AddWalkable(stopped, {{0, -0.1f, 0}, {20, 0.2f, 20}});
    EXPECT_FALSE(stopped.System<NavWorld>().HasMesh());
    EXPECT_EQ(stopped.System<NavWorld>().Stats().failure, "stopped by a signal");
    stop = false;
    // The flag is still registered here but now false, which shows that it is the value that stops
    // a bake. A good bake must also clear the earlier failure text.
    stopped.System<NavWorld>().Rebuild();
    SetNavBakeCancelFlag(nullptr);
    EXPECT_TRUE(stopped.System<NavWorld>().HasMesh());
    EXPECT_EQ(stopped.System<NavWorld>().Stats().failure, "");

    // Nothing walkable is no failure.
    Scene empty;
    EXPECT_FALSE(empty.System<NavWorld>().HasMesh());
    EXPECT_EQ(empty.System<NavWorld>().Stats().failure, "");
}
