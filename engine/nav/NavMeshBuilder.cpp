#include "engine/nav/NavMeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/Log.h"

namespace eng {

void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

namespace {

const std::atomic<bool>* g_cancelBake = nullptr;

bool BakeCancelled() { return g_cancelBake && g_cancelBake->load(std::memory_order_relaxed); }

// Walkable polygons carry this flag; Detour's default filter skips polygons without any flag.
constexpr unsigned short kWalkFlag = 1;
// Reference bits left for tile and polygon indices once Detour's salt has its share (32-bit refs).
constexpr int kRefBits = 22;
constexpr int kMaxTileBits = 12;

class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        Log::Debug("navmesh bake: ", std::string(msg, static_cast<size_t>(len)));
    }
};

struct HeightfieldFree { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactFree { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourFree { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshFree { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailFree { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

int BitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    return bits;
}

float Cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull of points in the xz plane (monotone chain), counter-clockwise, no repeats.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross2(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross2(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

double CellsOfBounds(double minX, double maxX, double minZ, double maxZ, float cellSize) {
    double w = std::ceil((maxX - minX) / cellSize), h = std::ceil((maxZ - minZ) / cellSize);
    return std::max(w, 1.0) * std::max(h, 1.0);
}

}  // namespace

void SetNavBakeCancelFlag(const std::atomic<bool>* flag) { g_cancelBake = flag; }

double NavBakeCells(const std::vector<NavBox>& walkables, const NavBakeSettings& settings) {
    if (walkables.empty()) return 0;
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (const NavBox& b : walkables) {
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 local{(corner & 1) ? b.halfExtents.x : -b.halfExtents.x, (corner & 2) ? b.halfExtents.y : -b.halfExtents.y,
                       (corner & 4) ? b.halfExtents.z : -b.halfExtents.z};
            Vec3 p = b.center + b.rotation * local;
            if (!std::isfinite(p.x) || !std::isfinite(p.z)) return INFINITY;
            minX = std::min<double>(minX, p.x);
            maxX = std::max<double>(maxX, p.x);
            minZ = std::min<double>(minZ, p.z);
            maxZ = std::max<double>(maxZ, p.z);
        }
    }
    return CellsOfBounds(minX, maxX, minZ, maxZ, settings.cellSize);
}

namespace {

struct TileGrid {
    float bmin[3];
    float bmax[3];
    int tileCells;
    int tilesX, tilesZ;
};

}  // namespace

void NavMeshBuilder::AddWalkable(const NavBox& box) {
    const Vec3 axes[3] = {box.rotation * Vec3{1, 0, 0}, box.rotation * Vec3{0, 1, 0}, box.rotation * Vec3{0, 0, 1}};
    const float half[3] = {std::fabs(box.halfExtents.x), std::fabs(box.halfExtents.y), std::fabs(box.halfExtents.z)};
    int up = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(axes[i].y) > std::fabs(axes[up].y)) up = i;
    const int u = (up + 1) % 3, v = (up + 2) % 3;
    if (half[u] <= 0 || half[v] <= 0) return;
    const float side = axes[up].y >= 0 ? 1.0f : -1.0f;
    const Vec3 centre = box.center + axes[up] * (side * half[up]);
    const Vec3 du = axes[u] * half[u], dv = axes[v] * half[v];
    const Vec3 corners[4] = {centre - du - dv, centre + du - dv, centre + du + dv, centre - du + dv};
    const int base = static_cast<int>(verts_.size() / 3);
    for (const Vec3& c : corners) verts_.insert(verts_.end(), {c.x, c.y, c.z});
    // Recast takes a face as walkable from its winding; make both triangles face up.
    bool flip = Cross(corners[1] - corners[0], corners[2] - corners[0]).y < 0;
    if (flip)
        tris_.insert(tris_.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
        tris_.insert(tris_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshBuilder::AddObstacle(const NavBox& box) {
    Obstacle o{};
    o.minY = o.minX = o.minZ = INFINITY;
    o.maxY = o.maxX = o.maxZ = -INFINITY;
    std::vector<Vec2> footprint;
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x, (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                   (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
        Vec3 p = box.center + box.rotation * local;
        o.minY = std::min(o.minY, p.y);
        o.maxY = std::max(o.maxY, p.y);
        o.minX = std::min(o.minX, p.x);
        o.maxX = std::max(o.maxX, p.x);
        o.minZ = std::min(o.minZ, p.z);
        o.maxZ = std::max(o.maxZ, p.z);
        footprint.push_back({p.x, p.z});
    }
    std::vector<Vec2> hull = Hull(footprint);
    if (hull.size() < 3) return;  // no area, nothing to cut
    for (Vec2 h : hull) o.hull.insert(o.hull.end(), {h.x, 0.0f, h.y});
    obstacles_.push_back(std::move(o));
}

NavMeshPtr NavMeshBuilder::Build(NavMeshStats* stats) const {
    auto started = std::chrono::steady_clock::now();
    NavMeshStats out;
    auto finish = [&](NavMeshPtr mesh) {
        out.bakeMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (stats) *stats = out;
        return mesh;
    };
    if (tris_.empty()) return finish(nullptr);

    const NavBakeSettings& s = settings_;
    const float cs = s.cellSize, ch = s.cellHeight;
    TileGrid grid{};
    rcCalcBounds(verts_.data(), static_cast<int>(verts_.size() / 3), grid.bmin, grid.bmax);
    out.boundsMin = {grid.bmin[0], grid.bmin[1], grid.bmin[2]};
    out.boundsMax = {grid.bmax[0], grid.bmax[1], grid.bmax[2]};
    // Recast puts a surface on the voxel boundary at or above it, up to a cell too high. A whole
    // number of cells (just under) from the lowest floor puts that floor, the usual one, exactly.
    grid.bmin[1] -= (std::ceil(1.0f / ch) - 0.01f) * ch;
    grid.bmax[1] += s.agentHeight + 1.0f;
    // Scenes are checked at load; markup moved in play since then is checked here.
    const double cells = CellsOfBounds(grid.bmin[0], grid.bmax[0], grid.bmin[2], grid.bmax[2], cs);
    if (!(cells <= kMaxNavBakeCells)) {
        Log::Debug("navmesh bake: the walkable area needs ", cells, " cells, over the ", kMaxNavBakeCells, " allowed");
        return finish(nullptr);
    }
    int gw = 0, gh = 0;
    rcCalcGridSize(grid.bmin, grid.bmax, cs, &gw, &gh);
    gw = std::max(gw, 1);
    gh = std::max(gh, 1);
    grid.tileCells = s.tileSize > 0 ? s.tileSize : std::max(gw, gh);
    // Keep enough reference bits for polygons: huge areas get bigger tiles instead of failing.
    for (;;) {
        grid.tilesX = (gw + grid.tileCells - 1) / grid.tileCells;
        grid.tilesZ = (gh + grid.tileCells - 1) / grid.tileCells;
        if (BitsFor(grid.tilesX * grid.tilesZ) <= kMaxTileBits) break;
        grid.tileCells *= 2;
    }
    const int tileBits = BitsFor(grid.tilesX * grid.tilesZ);
    const int polyBits = kRefBits - tileBits;
    const float tileWorld = grid.tileCells * cs;

    dtNavMeshParams params{};
    params.orig[0] = grid.bmin[0];
    params.orig[1] = grid.bmin[1];
    params.orig[2] = grid.bmin[2];
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        Log::Debug("navmesh bake: cannot set up the mesh");
        return finish(nullptr);
    }

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = std::clamp(static_cast<int>(std::ceil(s.agentHeight / ch)), 3, 255);
    cfg.walkableClimb = std::clamp(static_cast<int>(std::floor(s.maxClimb / ch)), 0, 255);
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cs);
    cfg.maxSimplificationError = s.edgeMaxError / cs;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cs * cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = grid.tileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f * cs ? 0.0f : s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;

    // Bounds of each triangle, to hand each tile only what touches it.
    const int triCount = static_cast<int>(tris_.size() / 3);
    std::vector<float> triBounds(static_cast<size_t>(triCount) * 4);
    for (int t = 0; t < triCount; ++t) {
        float* b = &triBounds[static_cast<size_t>(t) * 4];
        b[0] = b[1] = INFINITY;
        b[2] = b[3] = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts_[static_cast<size_t>(tris_[t * 3 + k]) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
    }

    // Tiles are baked apart from each other, on several threads when there are many, and
    // joined into the mesh in a fixed order: the same mesh whatever the number of threads.
    struct TileResult {
        enum Kind { Empty, Baked, Failed, TooManyPolys, Unpacked } kind = Empty;
        unsigned char* data = nullptr;
        int dataSize = 0;
        int polygons = 0;
    };
    const int tileCount = grid.tilesX * grid.tilesZ;
    std::vector<TileResult> results(static_cast<size_t>(tileCount));
    auto bakeTile = [&](int tx, int tz, BuildContext& ctx, std::vector<int>& tileTris,
                        std::vector<unsigned char>& areas) -> TileResult {
        TileResult failed{TileResult::Failed};
        rcConfig tc = cfg;
        tc.bmin[0] = grid.bmin[0] + tx * tileWorld - cfg.borderSize * cs;
        tc.bmin[1] = grid.bmin[1];
        tc.bmin[2] = grid.bmin[2] + tz * tileWorld - cfg.borderSize * cs;
        tc.bmax[0] = grid.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cs;
        tc.bmax[1] = grid.bmax[1];
        tc.bmax[2] = grid.bmin[2] + (tz + 1) * tileWorld + cfg.borderSize * cs;

        tileTris.clear();
        for (int t = 0; t < triCount; ++t) {
            const float* b = &triBounds[static_cast<size_t>(t) * 4];
            if (b[0] > tc.bmax[0] || b[2] < tc.bmin[0] || b[1] > tc.bmax[2] || b[3] < tc.bmin[2]) continue;
            tileTris.insert(tileTris.end(), {tris_[t * 3], tris_[t * 3 + 1], tris_[t * 3 + 2]});
        }
        if (tileTris.empty()) return {};
        const int nt = static_cast<int>(tileTris.size() / 3);
        const int nv = static_cast<int>(verts_.size() / 3);

        std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, cs, ch)) return failed;
        areas.assign(static_cast<size_t>(nt), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx, tc.walkableSlopeAngle, verts_.data(), nv, tileTris.data(), nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, verts_.data(), nv, tileTris.data(), areas.data(), nt, *solid,
                                  tc.walkableClimb))
            return failed;
        rcFilterLowHangingWalkableObstacles(&ctx, tc.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, tc.walkableHeight, tc.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, tc.walkableHeight, *solid);

        std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf)) return failed;
        solid.reset();

        // Obstacles are cut before erosion so that the erosion adds the agent radius around them.
        for (const Obstacle& o : obstacles_) {
            if (o.minX > tc.bmax[0] || o.maxX < tc.bmin[0] || o.minZ > tc.bmax[2] || o.maxZ < tc.bmin[2]) continue;
            rcMarkConvexPolyArea(&ctx, o.hull.data(), static_cast<int>(o.hull.size() / 3), o.minY - s.agentHeight,
                                 o.maxY, RC_NULL_AREA, *chf);
        }
        if (!rcErodeWalkableArea(&ctx, tc.walkableRadius, *chf)) return failed;

        bool regions = false;
        switch (s.partition) {
            case NavPartition::Watershed:
                regions = rcBuildDistanceField(&ctx, *chf) &&
                          rcBuildRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea);
                break;
            case NavPartition::Monotone:
                regions = rcBuildRegionsMonotone(&ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea);
                break;
            case NavPartition::Layers:
                regions = rcBuildLayerRegions(&ctx, *chf, tc.borderSize, tc.minRegionArea);
                break;
        }
        if (!regions) return failed;

        std::unique_ptr<rcContourSet, ContourFree> contours(rcAllocContourSet());
        if (!contours || !rcBuildContours(&ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *contours))
            return failed;
        if (contours->nconts == 0) return {};
        std::unique_ptr<rcPolyMesh, PolyMeshFree> poly(rcAllocPolyMesh());
        if (!poly || !rcBuildPolyMesh(&ctx, *contours, tc.maxVertsPerPoly, *poly)) return failed;
        // Without a sampling step Recast's detail pass never ends (or overruns its stack); Detour
        // makes the same flat triangles of the polygons itself when given no detail mesh.
        std::unique_ptr<rcPolyMeshDetail, DetailFree> detail;
        if (tc.detailSampleDist > 0) {
            detail.reset(rcAllocPolyMeshDetail());
            if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, *chf, tc.detailSampleDist, tc.detailSampleMaxError, *detail))
                return failed;
        }
        if (poly->npolys == 0) return {};
        if (poly->npolys > params.maxPolys) return {TileResult::TooManyPolys, nullptr, 0, poly->npolys};
        for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        dtNavMeshCreateParams create{};
        create.verts = poly->verts;
        create.vertCount = poly->nverts;
        create.polys = poly->polys;
        create.polyAreas = poly->areas;
        create.polyFlags = poly->flags;
        create.polyCount = poly->npolys;
        create.nvp = poly->nvp;
        if (detail) {
            create.detailMeshes = detail->meshes;
            create.detailVerts = detail->verts;
            create.detailVertsCount = detail->nverts;
            create.detailTris = detail->tris;
            create.detailTriCount = detail->ntris;
        }
        create.walkableHeight = s.agentHeight;
        create.walkableRadius = s.agentRadius;
        create.walkableClimb = s.maxClimb;
        create.tileX = tx;
        create.tileY = tz;
        create.tileLayer = 0;
        rcVcopy(create.bmin, poly->bmin);
        rcVcopy(create.bmax, poly->bmax);
        create.cs = cs;
        create.ch = ch;
        create.buildBvTree = true;
        TileResult r{TileResult::Baked, nullptr, 0, poly->npolys};
        if (!dtCreateNavMeshData(&create, &r.data, &r.dataSize)) return {TileResult::Unpacked};
        return r;
    };

    std::atomic<int> nextTile{0};
    std::atomic<bool> cancelled{false};
    auto worker = [&] {
        BuildContext ctx;
        std::vector<int> tileTris;
        std::vector<unsigned char> areas;
        for (int i = nextTile++; i < tileCount; i = nextTile++) {
            // A signal ends a long bake between tiles.
            if (BakeCancelled()) {
                cancelled = true;
                return;
            }
            results[static_cast<size_t>(i)] = bakeTile(i % grid.tilesX, i / grid.tilesX, ctx, tileTris, areas);
        }
    };
    int threads = 1;
#ifndef __EMSCRIPTEN__
    threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    threads = std::min(threads, tileCount);
#endif
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    bool failed = cancelled;
    if (cancelled) Log::Debug("navmesh bake: stopped by a signal");
    for (int i = 0; i < tileCount; ++i) {
        TileResult& r = results[static_cast<size_t>(i)];
        const int tx = i % grid.tilesX, tz = i / grid.tilesX;
        if (r.kind == TileResult::Failed) failed = true;
        if (r.kind == TileResult::TooManyPolys)
            Log::Debug("navmesh bake: tile ", tx, ",", tz, " has ", r.polygons, " polygons, over the ", params.maxPolys,
                       " a tile can hold; use a smaller tileSize");
        if (r.kind == TileResult::Unpacked) Log::Debug("navmesh bake: tile ", tx, ",", tz, " could not be packed");
        if (r.kind != TileResult::Baked || failed) {
            if (r.data) dtFree(r.data);
            r.data = nullptr;
            continue;
        }
        if (dtStatusFailed(mesh->addTile(r.data, r.dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            r.data = nullptr;
            continue;
        }
        r.data = nullptr;
        ++out.tiles;
        out.polygons += r.polygons;
    }
    if (failed) return finish(nullptr);
    if (out.tiles == 0) return finish(nullptr);
    return finish(std::move(mesh));
}

}  // namespace eng
