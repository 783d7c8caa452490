#pragma once
// Private to engine/nav (it names Detour's mesh type): bakes box markup with Recast.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavMeshStats.h"

class dtNavMesh;

namespace eng {

class Scene;

/// A box in world space: centre, rotation and half extents along its own axes.
struct NavBox {
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

/// The work of a bake of these walkable boxes at `settings`' cell size, in grid columns (compare
/// with kMaxNavBakeCells): the columns under each box summed (stacked floors each count), or
/// the whole grid's when that is more; infinite for a box beyond float range.
double NavBakeCells(const std::vector<NavBox>& walkables, const NavBakeSettings& settings);

/// The named steps of a bake, in order; a failed bake names the one that failed.
enum class NavBakeStage {
    Grid,         ///< bounds of the markup and the tiling (too many cells fails)
    MeshSetup,    ///< the empty Detour mesh
    Heightfield,  ///< per tile: triangles into voxel spans, unwalkable spans dropped
    Compaction,   ///< per tile: open spans with their neighbours
    Obstacles,    ///< per tile: obstacle footprints cut out (never fails)
    Erosion,      ///< per tile: the agent radius off every edge
    Partition,    ///< per tile: regions (watershed, monotone or layers)
    Contours,     ///< per tile: region outlines
    Polygons,     ///< per tile: convex polygons
    Detail,       ///< per tile: height detail
    Packing,      ///< per tile: Detour's tile data (or too many polygons for a tile)
    Joining,      ///< the tiles into the mesh
};
const char* NavBakeStageName(NavBakeStage stage);

/// Collects walkable faces and obstacle footprints, then bakes a tiled Detour mesh.
class NavMeshBuilder {
public:
    explicit NavMeshBuilder(const NavBakeSettings& settings) : settings_(settings) {}

    /// The upper face of the box (the face whose normal points most upwards) becomes ground.
    void AddWalkable(const NavBox& box);
    /// The box's footprint is cut out of the ground it stands on or hangs over within agent height.
    void AddObstacle(const NavBox& box);

    /// Every NavWalkable and NavObstacle of the scene, active or not.
    void AddScene(Scene& scene);

    /// nullptr when there is nothing walkable (or Recast ran out of memory); stats filled either way.
    NavMeshPtr Build(NavMeshStats* stats) const;

    /// The mesh from a baked mesh file's bytes, if they were made from this markup and these
    /// settings and are whole; else nullptr with `why` set (an empty `why`: the file holds no
    /// walkable polygon, as a bake would find). Stats as Build fills them.
    NavMeshPtr Load(const std::string& bytes, NavMeshStats* stats, std::string* why) const;
    /// The mesh from the baked mesh file `path` when it holds (see Load), else baked; an empty
    /// path always bakes. Why a file was not used goes to the log.
    NavMeshPtr LoadOrBuild(const std::string& path, NavMeshStats* stats) const;

    /// A digest of everything the bake reads: the markup, the settings that shape the mesh
    /// and the bake's own revision. A baked mesh file holds for the same key only.
    uint64_t InputKey() const;

    /// An obstacle's convex footprint with its bounds, as the tiles' bakes cut it.
    struct Obstacle {
        std::vector<float> hull;  // x, y, z per corner of the convex footprint
        float minY, maxY;
        float minX, maxX, minZ, maxZ;
    };

private:
    NavBakeSettings settings_;
    std::vector<float> verts_;   // x, y, z
    std::vector<int> tris_;      // 3 vertex indices each
    std::vector<Obstacle> obstacles_;
    double floorCells_ = 0;  // grid columns under each walkable box, summed
};

}  // namespace eng
