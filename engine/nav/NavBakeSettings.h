#pragma once
#include <atomic>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace eng {

/// Most grid columns (cells along x times cells along z) one bake may cover. The bake's time and
/// memory grow with it, so a scene asking for more is refused at load. About 200 m square at
/// the default 0.1 m cells, thirty times the shipped restaurant.
constexpr double kMaxNavBakeCells = 4.0 * 1024 * 1024;

/// A flag a stop signal sets: a bake in progress gives up between two tiles (no mesh then).
void SetNavBakeCancelFlag(const std::atomic<bool>* flag);

/// How the walkable area is split into regions before it becomes polygons.
enum class NavPartition {
    Watershed,  ///< best polygons, slowest bake
    Monotone,   ///< fastest, long thin polygons
    Layers,     ///< in between; good with many small obstacles
};

/// Navigation mesh bake and crowd parameters, read from the scene file's "settings": {"navigation": {...}}.
/// Lengths in metres, angles in degrees; every key is optional.
struct NavBakeSettings {
    float cellSize = 0.1f;            ///< "cellSize": horizontal voxel size, > 0
    float cellHeight = 0.02f;         ///< "cellHeight": vertical voxel size (mesh heights err up to one), > 0
    float agentRadius = 0.4f;         ///< "agentRadius": clearance kept from walls and obstacles, >= 0
    float agentHeight = 2.0f;         ///< "agentHeight": head room needed, > 0
    float maxClimb = 0.4f;            ///< "maxClimb": highest step walked up, >= 0
    float maxSlope = 45.0f;           ///< "maxSlope": steepest walkable surface, 0..90
    int tileSize = 128;               ///< "tileSize": tile edge in cells, 16..4096; 0 bakes one tile
    NavPartition partition = NavPartition::Watershed;  ///< "partition": "watershed", "monotone", "layers"
    float minRegionArea = 0.5f;       ///< "minRegionArea": islands smaller than this (m²) are dropped
    float mergeRegionArea = 2.0f;     ///< "mergeRegionArea": regions smaller than this (m²) merge
    float edgeMaxLength = 12.0f;      ///< "edgeMaxLength": longest polygon edge along walls; 0 = no limit
    float edgeMaxError = 0.13f;       ///< "edgeMaxError": how far simplified walls may stray
    float detailSampleDistance = 0.6f;   ///< "detailSampleDistance": height sampling step; 0 = flat polygons
    float detailSampleMaxError = 0.05f;  ///< "detailSampleMaxError": height error allowed on the detail mesh
    int maxAgents = 256;              ///< "maxAgents": first crowd capacity (it doubles when full), >= 1
    int avoidanceQuality = 2;         ///< "avoidanceQuality": 0 (cheap) .. 3 (best) agent avoidance
    /// "crowdRate": crowd updates per second, 0 (the default) updates it every frame. Below the
    /// frame rate objects are placed between the last two updates (they trail by up to one).
    float crowdRate = 0.0f;
    /// "bakedMesh": a file beside the scene file holding its mesh as `--prepare-scene` baked it.
    /// A load uses it while it was made from the same markup, settings and Recast/Detour, and
    /// bakes as without it otherwise (the log says why). Empty (the default): always baked.
    std::string bakedMesh;

    using FailFn = std::function<void(const std::string& key, const std::string& what)>;
    /// Reads `j` (an object) over the defaults. Every fault goes to `fail` with the key and what
    /// was expected; if `fail` returns, that key keeps its default.
    static NavBakeSettings FromJson(const nlohmann::json& j, const FailFn& fail);
};

}  // namespace eng
