#include "engine/nav/NavMeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <time.h>
#ifndef __EMSCRIPTEN__
#include <sched.h>
#endif

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBakeFile.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"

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
// Raise when a change of the steps below changes what a bake makes from the same input: baked
// mesh files of the old steps then no longer match, and scenes bake at load until
// --prepare-scene writes them again.
constexpr uint32_t kBakeRevision = 1;
// Larger than any mesh a bake of kMaxNavBakeCells makes: a bigger file is not read.
constexpr uint64_t kMaxBakedFileBytes = uint64_t{256} << 20;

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

namespace {

NavBox BoxOf(const GameObject& o, Vec3 size) {
    Vec3 s = Scale(size, o.transform.LossyScale());
    return {o.transform.Position(), o.transform.Rotation(), Vec3{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)} * 0.5f};
}

}  // namespace

void NavMeshBuilder::AddScene(Scene& scene) {
    // From the scene's index by class, in hierarchy order: no walk over every component.
    for (NavWalkable* w : scene.FindAll<NavWalkable>(true)) AddWalkable(BoxOf(w->gameObject(), w->size));
    for (NavObstacle* o : scene.FindAll<NavObstacle>(true)) AddObstacle(BoxOf(o->gameObject(), o->size));
}

uint64_t NavMeshBuilder::InputKey() const {
    NavHash h;
    h.AddValue(kBakeRevision);
    h.AddValue(kMaxNavBakeCells);
    const NavBakeSettings& s = settings_;
    const float shape[] = {s.cellSize,      s.cellHeight,    s.agentRadius,   s.agentHeight,
                           s.maxClimb,      s.maxSlope,      s.minRegionArea, s.mergeRegionArea,
                           s.edgeMaxLength, s.edgeMaxError,  s.detailSampleDistance, s.detailSampleMaxError};
    h.Add(shape, sizeof shape);
    const int32_t choices[] = {s.tileSize, static_cast<int32_t>(s.partition)};
    h.Add(choices, sizeof choices);
    const uint64_t sizes[] = {verts_.size(), tris_.size(), obstacles_.size()};
    h.Add(sizes, sizeof sizes);
    h.Add(verts_.data(), verts_.size() * sizeof(float));
    h.Add(tris_.data(), tris_.size() * sizeof(int));
    for (const Obstacle& o : obstacles_) {
        const uint64_t corners = o.hull.size();
        h.AddValue(corners);
        h.Add(o.hull.data(), o.hull.size() * sizeof(float));
        const float bounds[] = {o.minY, o.maxY, o.minX, o.maxX, o.minZ, o.maxZ};
        h.Add(bounds, sizeof bounds);
    }
    return h.Value();
}

namespace {

// Columns of the grid under one box's corners, and that grid's bounds grown by them.
double BoxCells(const NavBox& b, float cellSize, double& minX, double& maxX, double& minZ, double& maxZ) {
    double bx0 = INFINITY, bx1 = -INFINITY, bz0 = INFINITY, bz1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 local{(corner & 1) ? b.halfExtents.x : -b.halfExtents.x, (corner & 2) ? b.halfExtents.y : -b.halfExtents.y,
                   (corner & 4) ? b.halfExtents.z : -b.halfExtents.z};
        Vec3 p = b.center + b.rotation * local;
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) return INFINITY;
        bx0 = std::min<double>(bx0, p.x);
        bx1 = std::max<double>(bx1, p.x);
        bz0 = std::min<double>(bz0, p.z);
        bz1 = std::max<double>(bz1, p.z);
    }
    minX = std::min(minX, bx0);
    maxX = std::max(maxX, bx1);
    minZ = std::min(minZ, bz0);
    maxZ = std::max(maxZ, bz1);
    return CellsOfBounds(bx0, bx1, bz0, bz1, cellSize);
}

}  // namespace

double NavBakeCells(const std::vector<NavBox>& walkables, const NavBakeSettings& settings) {
    if (walkables.empty()) return 0;
    // The bake's work grows with the grid it lays out and with every floor it rasterizes into
    // it: floors stacked on one another each count whole.
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY, floors = 0;
    for (const NavBox& b : walkables) floors += BoxCells(b, settings.cellSize, minX, maxX, minZ, maxZ);
    return std::max(floors, CellsOfBounds(minX, maxX, minZ, maxZ, settings.cellSize));
}

void NavMeshBuilder::AddWalkable(const NavBox& box) {
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    floorCells_ += BoxCells(box, settings_.cellSize, minX, maxX, minZ, maxZ);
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

namespace {

const char* const kStageNames[] = {"grid",    "mesh set-up",  "heightfield", "compaction", "obstacles",
                                   "erosion", "partition",    "contours",    "polygons",   "detail mesh",
                                   "packing", "joining tiles"};

// Where the walkable area lies and how it is cut into tiles.
struct TileGrid {
    float bmin[3];
    float bmax[3];
    int tileCells;
    int tilesX, tilesZ;
    int tileBits;
    float tileWorld;
};

// One tile's bake, or why there is none.
struct TileResult {
    enum Kind { Empty, Baked, Failed, TooManyPolys } kind = Empty;
    NavBakeStage failedAt = NavBakeStage::Grid;
    unsigned char* data = nullptr;
    int dataSize = 0;
    int polygons = 0;
};

TileResult Failure(NavBakeStage stage) { return {TileResult::Failed, stage}; }

// What every tile's bake reads.
struct BakeInput {
    const NavBakeSettings& settings_;
    const std::vector<float>& verts_;
    const std::vector<int>& tris_;
    const std::vector<NavMeshBuilder::Obstacle>& obstacles_;
};

// The stages of one tile's bake, each a Recast step of its own; state passes from one to the next.
class TileBaker {
public:
    TileBaker(const BakeInput& b, const rcConfig& cfg, const TileGrid& grid, const std::vector<float>& triBounds,
              int maxPolys)
        : b_(b), cfg_(cfg), grid_(grid), triBounds_(triBounds), maxPolys_(maxPolys) {}

    TileResult Bake(int tx, int tz) {
        Place(tx, tz);
        if (!GatherTriangles()) return {};
        if (!Rasterize()) return Failure(NavBakeStage::Heightfield);
        if (!Compact()) return Failure(NavBakeStage::Compaction);
        CutObstacles();
        if (!rcErodeWalkableArea(&ctx_, tc_.walkableRadius, *chf_)) return Failure(NavBakeStage::Erosion);
        if (!Partition()) return Failure(NavBakeStage::Partition);
        if (!Contours()) return Failure(NavBakeStage::Contours);
        if (contours_->nconts == 0) return {};
        if (!Polygons()) return Failure(NavBakeStage::Polygons);
        if (!Detail()) return Failure(NavBakeStage::Detail);
        if (poly_->npolys == 0) return {};
        if (poly_->npolys > maxPolys_) return {TileResult::TooManyPolys, NavBakeStage::Packing, nullptr, 0, poly_->npolys};
        return Pack(tx, tz);
    }

private:
    // The tile's box, grown by the border Recast needs to erode and partition its edges alike.
    void Place(int tx, int tz) {
        tc_ = cfg_;
        const float border = static_cast<float>(cfg_.borderSize) * cfg_.cs;
        tc_.bmin[0] = grid_.bmin[0] + static_cast<float>(tx) * grid_.tileWorld - border;
        tc_.bmin[1] = grid_.bmin[1];
        tc_.bmin[2] = grid_.bmin[2] + static_cast<float>(tz) * grid_.tileWorld - border;
        tc_.bmax[0] = grid_.bmin[0] + static_cast<float>(tx + 1) * grid_.tileWorld + border;
        tc_.bmax[1] = grid_.bmax[1];
        tc_.bmax[2] = grid_.bmin[2] + static_cast<float>(tz + 1) * grid_.tileWorld + border;
        chf_.reset();
        contours_.reset();
        poly_.reset();
        detail_.reset();
    }

    // Only the triangles that touch the tile; false when none does.
    bool GatherTriangles() {
        tileTris_.clear();
        const int triCount = static_cast<int>(b_.tris_.size() / 3);
        for (int t = 0; t < triCount; ++t) {
            const float* bb = &triBounds_[static_cast<size_t>(t) * 4];
            if (bb[0] > tc_.bmax[0] || bb[2] < tc_.bmin[0] || bb[1] > tc_.bmax[2] || bb[3] < tc_.bmin[2]) continue;
            const size_t k = static_cast<size_t>(t) * 3;
            tileTris_.insert(tileTris_.end(), {b_.tris_[k], b_.tris_[k + 1], b_.tris_[k + 2]});
        }
        return !tileTris_.empty();
    }

    // Walkable triangles into voxel spans, then spans no agent can stand on dropped.
    bool Rasterize() {
        const int nt = static_cast<int>(tileTris_.size() / 3);
        const int nv = static_cast<int>(b_.verts_.size() / 3);
        std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
        if (!solid || !rcCreateHeightfield(&ctx_, *solid, tc_.width, tc_.height, tc_.bmin, tc_.bmax, tc_.cs, tc_.ch))
            return false;
        areas_.assign(static_cast<size_t>(nt), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx_, tc_.walkableSlopeAngle, b_.verts_.data(), nv, tileTris_.data(), nt, areas_.data());
        if (!rcRasterizeTriangles(&ctx_, b_.verts_.data(), nv, tileTris_.data(), areas_.data(), nt, *solid,
                                  tc_.walkableClimb))
            return false;
        rcFilterLowHangingWalkableObstacles(&ctx_, tc_.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx_, tc_.walkableHeight, tc_.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx_, tc_.walkableHeight, *solid);
        solid_ = std::move(solid);
        return true;
    }

    bool Compact() {
        chf_.reset(rcAllocCompactHeightfield());
        const bool ok = chf_ && rcBuildCompactHeightfield(&ctx_, tc_.walkableHeight, tc_.walkableClimb, *solid_, *chf_);
        solid_.reset();
        return ok;
    }

    // Cut before erosion, so that the erosion adds the agent radius around the obstacles.
    void CutObstacles() {
        for (const NavMeshBuilder::Obstacle& o : b_.obstacles_) {
            if (o.minX > tc_.bmax[0] || o.maxX < tc_.bmin[0] || o.minZ > tc_.bmax[2] || o.maxZ < tc_.bmin[2]) continue;
            rcMarkConvexPolyArea(&ctx_, o.hull.data(), static_cast<int>(o.hull.size() / 3),
                                 o.minY - b_.settings_.agentHeight, o.maxY, RC_NULL_AREA, *chf_);
        }
    }

    bool Partition() {
        switch (b_.settings_.partition) {
            case NavPartition::Watershed:
                return rcBuildDistanceField(&ctx_, *chf_) &&
                       rcBuildRegions(&ctx_, *chf_, tc_.borderSize, tc_.minRegionArea, tc_.mergeRegionArea);
            case NavPartition::Monotone:
                return rcBuildRegionsMonotone(&ctx_, *chf_, tc_.borderSize, tc_.minRegionArea, tc_.mergeRegionArea);
            case NavPartition::Layers:
                return rcBuildLayerRegions(&ctx_, *chf_, tc_.borderSize, tc_.minRegionArea);
        }
        return false;
    }

    bool Contours() {
        contours_.reset(rcAllocContourSet());
        return contours_ && rcBuildContours(&ctx_, *chf_, tc_.maxSimplificationError, tc_.maxEdgeLen, *contours_);
    }

    bool Polygons() {
        poly_.reset(rcAllocPolyMesh());
        return poly_ && rcBuildPolyMesh(&ctx_, *contours_, tc_.maxVertsPerPoly, *poly_);
    }

    bool Detail() {
        // Flat polygons: Detour triangulates them itself. (Recast's detail step breaks on a
        // sample distance of 0: it loops over an empty hull.)
        if (tc_.detailSampleDist <= 0) return true;
        detail_.reset(rcAllocPolyMeshDetail());
        return detail_ &&
               rcBuildPolyMeshDetail(&ctx_, *poly_, *chf_, tc_.detailSampleDist, tc_.detailSampleMaxError, *detail_);
    }

    // Detour's tile data from the polygons and their detail.
    TileResult Pack(int tx, int tz) {
        for (int i = 0; i < poly_->npolys; ++i) poly_->flags[i] = poly_->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        const NavBakeSettings& s = b_.settings_;
        dtNavMeshCreateParams create{};
        create.verts = poly_->verts;
        create.vertCount = poly_->nverts;
        create.polys = poly_->polys;
        create.polyAreas = poly_->areas;
        create.polyFlags = poly_->flags;
        create.polyCount = poly_->npolys;
        create.nvp = poly_->nvp;
        if (detail_) {
            create.detailMeshes = detail_->meshes;
            create.detailVerts = detail_->verts;
            create.detailVertsCount = detail_->nverts;
            create.detailTris = detail_->tris;
            create.detailTriCount = detail_->ntris;
        }
        create.walkableHeight = s.agentHeight;
        create.walkableRadius = s.agentRadius;
        create.walkableClimb = s.maxClimb;
        create.tileX = tx;
        create.tileY = tz;
        create.tileLayer = 0;
        rcVcopy(create.bmin, poly_->bmin);
        rcVcopy(create.bmax, poly_->bmax);
        create.cs = tc_.cs;
        create.ch = tc_.ch;
        create.buildBvTree = true;
        TileResult r{TileResult::Baked, NavBakeStage::Packing, nullptr, 0, poly_->npolys};
        if (!dtCreateNavMeshData(&create, &r.data, &r.dataSize)) return Failure(NavBakeStage::Packing);
        return r;
    }

    const BakeInput& b_;
    const rcConfig& cfg_;
    const TileGrid& grid_;
    const std::vector<float>& triBounds_;
    const int maxPolys_;
    BuildContext ctx_;
    rcConfig tc_{};
    std::vector<int> tileTris_;
    std::vector<unsigned char> areas_;
    std::unique_ptr<rcHeightfield, HeightfieldFree> solid_;
    std::unique_ptr<rcCompactHeightfield, CompactFree> chf_;
    std::unique_ptr<rcContourSet, ContourFree> contours_;
    std::unique_ptr<rcPolyMesh, PolyMeshFree> poly_;
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail_;
};

// The grid over the walkable markup's bounds; false when it, or the floors rasterized into it
// (`floorCells`), have more cells than a bake may.
bool PlanGrid(const std::vector<float>& verts, double floorCells, const NavBakeSettings& s, TileGrid* grid, NavMeshStats* out) {
    const float cs = s.cellSize, ch = s.cellHeight;
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), grid->bmin, grid->bmax);
    out->boundsMin = {grid->bmin[0], grid->bmin[1], grid->bmin[2]};
    out->boundsMax = {grid->bmax[0], grid->bmax[1], grid->bmax[2]};
    // Recast puts a surface on the voxel boundary at or above it, up to a cell too high. A whole
    // number of cells (just under) from the lowest floor puts that floor, the usual one, exactly.
    grid->bmin[1] -= (std::ceil(1.0f / ch) - 0.01f) * ch;
    grid->bmax[1] += s.agentHeight + 1.0f;
    // Scenes are checked at load; markup moved in play since then is checked here.
    const double cells = std::max(floorCells, CellsOfBounds(grid->bmin[0], grid->bmax[0], grid->bmin[2], grid->bmax[2], cs));
    if (!(cells <= kMaxNavBakeCells)) {
        Log::Debug("navmesh bake: the walkable floors need ", cells, " cells, over the ", kMaxNavBakeCells, " allowed");
        return false;
    }
    int gw = 0, gh = 0;
    rcCalcGridSize(grid->bmin, grid->bmax, cs, &gw, &gh);
    gw = std::max(gw, 1);
    gh = std::max(gh, 1);
    grid->tileCells = s.tileSize > 0 ? s.tileSize : std::max(gw, gh);
    // Keep enough reference bits for polygons: huge areas get bigger tiles instead of failing.
    for (;;) {
        grid->tilesX = (gw + grid->tileCells - 1) / grid->tileCells;
        grid->tilesZ = (gh + grid->tileCells - 1) / grid->tileCells;
        if (BitsFor(grid->tilesX * grid->tilesZ) <= kMaxTileBits) break;
        grid->tileCells *= 2;
    }
    grid->tileBits = BitsFor(grid->tilesX * grid->tilesZ);
    grid->tileWorld = static_cast<float>(grid->tileCells) * cs;
    return true;
}

NavMeshPtr MakeMesh(const TileGrid& grid, dtNavMeshParams* params) {
    *params = {};
    params->orig[0] = grid.bmin[0];
    params->orig[1] = grid.bmin[1];
    params->orig[2] = grid.bmin[2];
    params->tileWidth = grid.tileWorld;
    params->tileHeight = grid.tileWorld;
    params->maxTiles = 1 << grid.tileBits;
    params->maxPolys = 1 << (kRefBits - grid.tileBits);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(params))) return nullptr;
    return mesh;
}

rcConfig RecastConfig(const NavBakeSettings& s, const TileGrid& grid) {
    const float cs = s.cellSize, ch = s.cellHeight;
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
    return cfg;
}

// Bounds of each triangle in xz, to hand each tile only what touches it.
std::vector<float> TriangleBounds(const std::vector<float>& verts, const std::vector<int>& tris) {
    const size_t triCount = tris.size() / 3;
    std::vector<float> bounds(triCount * 4);
    for (size_t t = 0; t < triCount; ++t) {
        float* b = &bounds[t * 4];
        b[0] = b[1] = INFINITY;
        b[2] = b[3] = -INFINITY;
        for (size_t k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
    }
    return bounds;
}

}  // namespace

const char* NavBakeStageName(NavBakeStage stage) { return kStageNames[static_cast<int>(stage)]; }

namespace {

#ifndef __EMSCRIPTEN__
// The cores this process may run on (taskset, a container's share), not all the machine has:
// more threads than that only contend.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}
#endif

long long ThreadCpuNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

NavMeshPtr NavMeshBuilder::Build(NavMeshStats* stats) const {
    auto started = std::chrono::steady_clock::now();
    NavMeshStats out;
    auto finish = [&](NavMeshPtr mesh) {
        out.bakeMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (stats) *stats = out;
        return mesh;
    };
    auto fail = [&](NavBakeStage stage, const std::string& where) {
        out.failure = std::string(NavBakeStageName(stage)) + where;
        Log::Debug("navmesh bake: ", out.failure, " failed");
        return finish(nullptr);
    };
    if (tris_.empty()) return finish(nullptr);

    TileGrid grid{};
    if (!PlanGrid(verts_, floorCells_, settings_, &grid, &out)) return fail(NavBakeStage::Grid, "");
    dtNavMeshParams params{};
    NavMeshPtr mesh = MakeMesh(grid, &params);
    if (!mesh) return fail(NavBakeStage::MeshSetup, "");
    const rcConfig cfg = RecastConfig(settings_, grid);
    const std::vector<float> triBounds = TriangleBounds(verts_, tris_);
    const BakeInput input{settings_, verts_, tris_, obstacles_};

    // Tiles are baked apart from each other, on several threads when there are many, and
    // joined into the mesh in a fixed order: the same mesh whatever the number of threads.
    const int tileCount = grid.tilesX * grid.tilesZ;
    std::vector<TileResult> results(static_cast<size_t>(tileCount));
    std::atomic<int> nextTile{0};
    std::atomic<bool> cancelled{false};
    std::atomic<long long> cpuNanoseconds{0};
    auto worker = [&] {
        const long long cpuStart = ThreadCpuNanoseconds();
        struct AddCpu {
            std::atomic<long long>& sum;
            long long start;
            ~AddCpu() { sum += ThreadCpuNanoseconds() - start; }
        } addCpu{cpuNanoseconds, cpuStart};
        TileBaker baker(input, cfg, grid, triBounds, params.maxPolys);
        for (int i = nextTile++; i < tileCount; i = nextTile++) {
            // A signal ends a long bake between tiles.
            if (BakeCancelled()) {
                cancelled = true;
                return;
            }
            results[static_cast<size_t>(i)] = baker.Bake(i % grid.tilesX, i / grid.tilesX);
        }
    };
    int threads = 1;
#ifndef __EMSCRIPTEN__
    threads = std::clamp(UsableCores(), 1, 8);
    threads = std::min(threads, tileCount);
#endif
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    out.bakeCpuMilliseconds = static_cast<double>(cpuNanoseconds.load()) * 1e-6;

    // Joining in tile order. A step that fails leaves no mesh; a tile that cannot be packed or
    // joined is left out (logged), the rest of the mesh stands. Either way the first fault is
    // the bake's failure.
    auto freeAll = [&] {
        for (TileResult& r : results)
            if (r.data) dtFree(r.data);
    };
    if (cancelled) {
        freeAll();
        out.failure = "stopped by a signal";
        Log::Debug("navmesh bake: stopped by a signal");
        return finish(nullptr);
    }
    auto skip = [&](NavBakeStage stage, const std::string& where, const std::string& why) {
        if (out.failure.empty()) out.failure = std::string(NavBakeStageName(stage)) + where;
        Log::Debug("navmesh bake: ", NavBakeStageName(stage), where, ": ", why, "; tile left out");
    };
    for (int i = 0; i < tileCount; ++i) {
        TileResult& r = results[static_cast<size_t>(i)];
        if (r.kind == TileResult::Empty) continue;
        const std::string where = " (tile " + std::to_string(i % grid.tilesX) + "," + std::to_string(i / grid.tilesX) + ")";
        if (r.kind == TileResult::Failed && r.failedAt != NavBakeStage::Packing) {
            freeAll();
            return fail(r.failedAt, where);
        }
        if (r.kind == TileResult::Failed) {
            skip(NavBakeStage::Packing, where, "Detour cannot pack it");
            continue;
        }
        if (r.kind == TileResult::TooManyPolys) {
            skip(NavBakeStage::Packing, where,
                 std::to_string(r.polygons) + " polygons, over the " + std::to_string(params.maxPolys) +
                     " a tile can hold; use a smaller tileSize");
            continue;
        }
        if (dtStatusFailed(mesh->addTile(r.data, r.dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            r.data = nullptr;
            skip(NavBakeStage::Joining, where, "Detour refuses it");
            continue;
        }
        r.data = nullptr;  // the mesh owns it now
        ++out.tiles;
        out.polygons += r.polygons;
    }
    if (out.tiles == 0) return finish(nullptr);
    return finish(std::move(mesh));
}

NavMeshPtr NavMeshBuilder::Load(const std::string& bytes, NavMeshStats* stats, std::string* why) const {
    const auto started = std::chrono::steady_clock::now();
    NavMeshStats out;
    out.fromFile = true;
    auto finish = [&](NavMeshPtr mesh, const std::string& reason) {
        *why = reason;
        out.bakeMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (stats) *stats = out;
        return mesh;
    };
    if (tris_.empty()) return finish(nullptr, "the scene has nothing walkable");
    // The grid is planned from the markup, as a bake plans it: the file holds only tiles.
    TileGrid grid{};
    if (!PlanGrid(verts_, floorCells_, settings_, &grid, &out)) return finish(nullptr, "the walkable area has too many cells");
    dtNavMeshParams params{};
    NavMeshPtr mesh = MakeMesh(grid, &params);
    if (!mesh) return finish(nullptr, "Detour cannot set up the mesh");
    const rcConfig cfg = RecastConfig(settings_, grid);
    NavBakeGrid place;
    place.tilesX = grid.tilesX;
    place.tilesZ = grid.tilesZ;
    place.originX = grid.bmin[0];
    place.originZ = grid.bmin[2];
    place.tileWorld = grid.tileWorld;
    place.border = static_cast<float>(cfg.borderSize) * cfg.cs;
    place.cell = cfg.cs;
    place.minY = grid.bmin[1];
    place.maxY = grid.bmax[1] + static_cast<float>(cfg.walkableHeight) * cfg.ch;  // Recast's head room on top
    NavBakeContents contents;
    const std::string fault = DecodeNavBake(bytes, InputKey(), place, *mesh, &contents);
    if (!fault.empty()) return finish(nullptr, fault);
    out.tiles = contents.tiles;
    out.polygons = contents.polygons;
    if (out.tiles == 0) return finish(nullptr, "");
    return finish(std::move(mesh), "");
}

NavMeshPtr NavMeshBuilder::LoadOrBuild(const std::string& path, NavMeshStats* stats) const {
    if (path.empty() || tris_.empty()) return Build(stats);
    std::string bytes;
    std::string why = ReadRegularFile(path, kMaxBakedFileBytes, bytes);
    if (why.rfind("cannot be read", 0) == 0) why = "cannot be read";  // a missing mesh is usual: no more said
    if (why.empty()) {
        NavMeshPtr mesh = Load(bytes, stats, &why);
        if (mesh || why.empty()) {
            Log::Debug("navigation: the mesh is the one baked in ", path);
            return mesh;
        }
    }
    Log::Debug("navigation: ", path, ": ", why, "; baked instead");
    return Build(stats);
}

}  // namespace eng
