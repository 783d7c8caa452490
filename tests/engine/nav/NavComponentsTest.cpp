/*
 * Loads scenes from JSON and checks what the navigation parts of them become: bake settings on the
 * NavWorld, markup, and agents that can walk. The component types are registered first, then the
 * scene is loaded, and stepping it lets agents join the mesh and plan their paths. Agent state is
 * read both from the component and from the scene's state dump. Bad values are patched into a good
 * file one at a time, and each must fail the load with the file's name and the JSON path of the
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestScenes.h"
#include "engine/nav/NavComponents.h"
#include "engine/nav/NavWorld.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

using namespace eng;
using navtest::kFrame;
using Json = nlohmann::json;

namespace {

// The order of the objects matters: the tests reach them by index, the floor as objects 0 and the
// waiter as objects 2, in the state dump and in the patch paths.
Json RestaurantFile() {
    return Json::parse(R"({
      "settings": {"navigation": {"cellSize": 0.15, "agentRadius": 0.3, "partition": "layers"}},
      "objects": [
        {"id": "floor", "name": "Floor", "position": [0, -0.05, 0],
         "components": [{"type": "NavWalkable", "size": [12, 0.1, 12]}]},
        {"id": "counter", "name": "Counter", "position": [0, 0.5, 0],
         "components": [{"type": "NavObstacle", "size": [1, 1, 6]}]},
        {"id": "waiter", "name": "Waiter", "position": [-3, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 2.0, "stoppingDistance": 0.25, "updateRotation": false}]}
      ]})");
}

}  // namespace

TEST(NavComponents, SceneFileBuildsMarkupSettingsAndAgents) {
    // Has to come before the load, which finds component types by the names used in the file.
    RegisterNavComponents();
    RegisterNavComponents();  // again is harmless
    Scene scene;
    LoadSceneJson(scene, RestaurantFile(), "restaurant.json");
    NavWorld& nav = scene.System<NavWorld>();
    EXPECT_FLOAT_EQ(nav.BakeSettings().cellSize, 0.15f);
    EXPECT_FLOAT_EQ(nav.BakeSettings().agentRadius, 0.3f);
    EXPECT_EQ(nav.BakeSettings().partition, NavPartition::Layers);

    auto* waiter = scene.FindBySceneId("waiter")->GetComponent<NavMeshAgent>();
    ASSERT_NE(waiter, nullptr);
    EXPECT_FLOAT_EQ(waiter->speed, 2.0f);
    EXPECT_FALSE(waiter->updateRotation);

    Json before = DumpSceneState(scene)["objects"][2]["components"]["NavMeshAgent"];
    EXPECT_EQ(before["pathPending"], false);
    EXPECT_EQ(before["hasPath"], false);
    EXPECT_TRUE(before["remainingDistance"].is_null());  // infinite: no path
    EXPECT_EQ(before["stoppingDistance"], 0.25);

    // One step first, so that the agent has joined the mesh before it is given a destination.
    scene.Step(kFrame);
    ASSERT_TRUE(waiter->SetDestination({3, 0, 0}));
    // Setting a destination only marks the path as pending; the next step plans it.
    EXPECT_EQ(DumpSceneState(scene)["objects"][2]["components"]["NavMeshAgent"]["pathPending"], true);
    scene.Step(kFrame);
    Json walking = DumpSceneState(scene)["objects"][2]["components"]["NavMeshAgent"];
    EXPECT_EQ(walking["hasPath"], true);
    // Straight through, the goal is 6 away. The counter reaches to z = 3 and the agent keeps 0.3
    // clear of it, so the way round is about 4 + 1.6 + 4, roughly 9.5.
    EXPECT_GT(walking["remainingDistance"].get<double>(), 6.0);  // round the counter
    EXPECT_NEAR(walking["destination"][0].get<double>(), 3.0, 0.01);
    ASSERT_TRUE(navtest::StepUntil(scene, 15, [&] { return waiter->HasArrived(); }));
    // The waiter's stoppingDistance of 0.25 comes from the file, so it may stop that far short of
    // the goal.
    EXPECT_LE(waiter->remainingDistance(), 0.25f + 1e-4f);
}

// Flat polygons: no detail sampling asked for, or cells coarser than the sampling step. The
// bake used to loop for ever (or crash) on these; they must bake and be walked like any other.
TEST(NavComponents, FlatPolygonsBakeAndAreWalked) {
    RegisterNavComponents();
    for (const char* settings : {R"({"detailSampleDistance": 0})", R"({"cellSize": 1})", R"({"cellSize": 5.2})"}) {
        SCOPED_TRACE(settings);
        Json file = Json::parse(R"({
          "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "NavWalkable"}]},
            {"id": "walker", "name": "Walker", "position": [-10, 0, -10], "components": [{"type": "NavMeshAgent"}]}
          ]})");
        // The file has no settings of its own; indexing creates the missing objects on the way.
        file["settings"]["navigation"] = Json::parse(settings);
        Scene scene;
        LoadSceneJson(scene, file, "flat.json");
        auto* walker = scene.FindBySceneId("walker")->GetComponent<NavMeshAgent>();
        scene.Step(kFrame);
        ASSERT_TRUE(walker->SetDestination({10, 0, 10}));
        ASSERT_TRUE(navtest::StepUntil(scene, 20, [&] { return walker->HasArrived(); }));
        Vec3 at = walker->transform().Position();
        // The tolerance is loose because cells here can be as coarse as 5.2.
        EXPECT_NEAR(at.x, 10, 0.5);
        EXPECT_NEAR(at.z, 10, 0.5);
        EXPECT_NEAR(at.y, 0, 0.2);
    }
}

TEST(NavComponents, BadNavigationDataFailsTheLoadWithItsPath) {
    RegisterNavComponents();
    struct Case {
        const char* patch;  // JSON pointer into the file and the value set there
        Json value;
        const char* where;
    };
    // They cover numbers out of range, values of the wrong type, an unknown partition name and a
    // misspelt key, which must be refused and not passed over.
    const Case cases[] = {
        {"/settings/navigation/cellSize", -0.1, "/settings/navigation/cellSize"},
        {"/settings/navigation/cellSize", "big", "/settings/navigation/cellSize"},
        {"/settings/navigation/partition", "voronoi", "/settings/navigation/partition"},
        {"/settings/navigation/tileSize", 8, "/settings/navigation/tileSize"},
        {"/settings/navigation/maxSlope", 95, "/settings/navigation/maxSlope"},
        {"/settings/navigation/avoidanceQuality", 4, "/settings/navigation/avoidanceQuality"},
        {"/settings/navigation/crowdRate", 5, "/settings/navigation/crowdRate"},
        {"/settings/navigation/crowdRate", "fast", "/settings/navigation/crowdRate"},
        {"/settings/navigation/agentRadiuss", 0.4, "/settings/navigation/agentRadiuss"},
        // A baked mesh lies beside its scene: --prepare-scene writes it there.
        {"/settings/navigation/bakedMesh", "../elsewhere.navmesh", "/settings/navigation/bakedMesh"},
        {"/settings/navigation/bakedMesh", "meshes/a.navmesh", "/settings/navigation/bakedMesh"},
        {"/settings/navigation/bakedMesh", "", "/settings/navigation/bakedMesh"},
        {"/settings/navigation/bakedMesh", 5, "/settings/navigation/bakedMesh"},
        {"/settings/navigation", Json::array(), "/settings/navigation"},
        {"/objects/0/components/0/size", Json::array({12, -1, 12}), "/objects/0/components/0/size"},
        {"/objects/2/components/0/radius", 0, "/objects/2/components/0/radius"},
        {"/objects/2/components/0/speed", -1, "/objects/2/components/0/speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        Json doc = RestaurantFile();
        // Indexing by pointer adds a last key that is not there yet. That is how cases set
        // crowdRate or bakedMesh, which the base file does not have.
        doc[Json::json_pointer(c.patch)] = c.value;
        Scene scene;
        try {
            LoadSceneJson(scene, doc, "bad.json");
            // Reached only if the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.where), std::string::npos) << what;
        }
        // A failed load leaves no objects behind, even when the bad value is in the third object
        // and the two before it were good.
        EXPECT_EQ(scene.ObjectCount(), 0u);
    }
}
