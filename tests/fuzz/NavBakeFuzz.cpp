// Bytes as a scene's baked mesh file -> NavMeshBuilder::Load, then Detour's queries and crowd on
// whatever mesh it accepts. Inputs that start like a baked mesh file get the fixture's keys and
// a checksum that matches, so the checks of the tiles themselves are what stands between the
// bytes and Detour. Seed: the fixture's own file (restaurant --prepare-scene on
// tests/fuzz/nav_bake_scene.json writes it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Scene.h"
#include "engine/nav/NavBakeFile.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorld.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameComponents.h"

namespace {

const eng::NavMeshBuilder& Fixture() {
    static std::unique_ptr<eng::NavMeshBuilder> builder = [] {
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        eng::Scene scene;
        eng::LoadSceneFile(scene, std::string(RESTAURANT_SOURCE_DIR) + "/tests/fuzz/nav_bake_scene.json", {});
        auto b = std::make_unique<eng::NavMeshBuilder>(scene.System<eng::NavWorld>().BakeSettings());
        b->AddScene(scene);
        return b;
    }();
    return *builder;
}

template <class T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Queries over the fixture's 8 m floor and a little beyond, as the game asks them.
void Exercise(dtNavMesh& mesh) {
    struct QueryFree {
        void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    };
    std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(&mesh, 512))) return;
    dtQueryFilter filter;
    const float extents[3] = {2, 2, 2};
    const float points[][3] = {{-3, 0, -3}, {3, 0, 3}, {-3, 0, 3}, {3, 0.2f, -3}, {0, 0, 0}, {6, 0, 0}};
    constexpr int kPoints = sizeof points / sizeof points[0];
    dtPolyRef refs[kPoints] = {};
    float near[kPoints][3] = {};
    for (int i = 0; i < kPoints; ++i) query->findNearestPoly(points[i], extents, &filter, &refs[i], near[i]);
    for (int i = 0; i < kPoints; ++i) {
        const int j = (i + 1) % kPoints;
        if (!refs[i] || !refs[j]) continue;
        dtPolyRef path[64];
        int count = 0;
        query->findPath(refs[i], refs[j], near[i], near[j], &filter, path, &count, 64);
        float corners[32 * 3];
        int cornerCount = 0;
        if (count > 0) query->findStraightPath(near[i], near[j], path, count, corners, nullptr, nullptr, &cornerCount, 32, 0);
        float t = 0, normal[3];
        query->raycast(refs[i], near[i], near[j], &filter, &t, normal, path, &count, 64);
        float hit[3], distance = 0;
        query->findDistanceToWall(refs[i], near[i], 1.5f, &filter, &distance, hit, normal);
        float height = 0;
        query->getPolyHeight(refs[i], near[i], &height);
    }
    // The crowd walks its corridors and reads its walls.
    struct CrowdFree {
        void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
    };
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(4, 1.0f, &mesh)) return;
    dtCrowdAgentParams params{};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 20;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = 3.2f;
    params.pathOptimizationRange = 12;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    for (int i = 0; i + 1 < kPoints; i += 2) {
        if (!refs[i] || !refs[i + 1]) continue;
        const int a = crowd->addAgent(near[i], &params);
        if (a >= 0) crowd->requestMoveTarget(a, refs[i + 1], near[i + 1]);
    }
    for (int step = 0; step < 20; ++step) crowd->update(1.0f / 30.0f, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const eng::NavMeshBuilder& builder = Fixture();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= 40 && std::memcmp(bytes.data(), "RNAVBAKE", 8) == 0) {
        Put(bytes, 16, eng::NavLibraryKey());
        Put(bytes, 24, builder.InputKey());
        eng::NavHash sum;
        sum.Add(bytes.data() + 40, bytes.size() - 40);
        Put(bytes, 32, sum.Value());
    }
    std::string why;
    eng::NavMeshStats stats;
    eng::NavMeshPtr mesh = builder.Load(bytes, &stats, &why);
    if (!mesh) {
        if (why.empty() && stats.tiles != 0) std::abort();  // no mesh is either refused or empty
        return 0;
    }
    if (!why.empty() || stats.tiles < 1) std::abort();
    Exercise(*mesh);
    return 0;
}
