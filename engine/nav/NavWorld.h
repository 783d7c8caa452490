#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavMeshStats.h"

namespace eng {

class NavMeshAgent;
class Scene;

/// The scene's navigation: a mesh baked from every NavWalkable and NavObstacle of the scene
/// (active or not) and a crowd that moves the NavMeshAgents. Reached through
/// scene.System<NavWorld>(). A scene file's load bakes the mesh before the first frame; a scene
/// built in code bakes on first need (first frame with agents, first query). Markup created
/// later needs Rebuild().
///
/// Bake settings come from the scene file's "settings": {"navigation": {...}} unless
/// SetBakeSettings was called. The crowd starts with `maxAgents` places and doubles when full
/// (agents walking at that moment plan their paths again).
class NavWorld : public SceneSystem {
public:
    explicit NavWorld(Scene& scene);
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    FrameStage Stage() const override { return FrameStage::Navigation; }
    /// Brings the crowd in line with the objects, updates it (at the settings' crowdRate, or
    /// once a frame), then moves and turns the objects of the agents in it. Parked agents cost
    /// nothing here.
    void LateStep(float dt) override;

    /// Used instead of the scene file's settings from the next bake on.
    void SetBakeSettings(const NavBakeSettings& settings);
    /// The settings the mesh is (or will be) baked with.
    const NavBakeSettings& BakeSettings();
    /// Bakes the mesh now from the scene's current markup. Agents in the crowd stay where they
    /// are (snapped to the new mesh) and plan their destinations again.
    void Rebuild();
    /// Whether the bake produced any walkable polygon (bakes if not baked yet).
    bool HasMesh();
    const NavMeshStats& Stats();

    /// Corners of the shortest path from the mesh point nearest `from` to the one nearest `to`
    /// (start and end included); ends at the reachable point closest to `to` when `to` cannot
    /// be reached. Empty when either end has no mesh within 2 m.
    std::vector<Vec3> FindPath(Vec3 from, Vec3 to);
    /// Nearest mesh point within `maxDistance` of `position`, if any.
    std::optional<Vec3> SamplePosition(Vec3 position, float maxDistance = 2.0f);

    /// Agents currently walking or standing in the crowd.
    int AgentCount() const;
    /// Places the crowd has before it grows.
    int CrowdCapacity() const;

    /// The first broken rule of the links between agents, their objects and the crowd (the
    /// registry, the stepped list, the crowd's places); empty when sound.
    std::string Validate() const override;

private:
    friend class NavMeshAgent;
    friend struct InvariantBreaker;
    struct Impl;

    void EnsureBaked();
    // The late step's stages, in order.
    /// Joins, leaves and teleports by game code; with `stepping`, the parameters for the update.
    void ObjectsToCrowd(bool stepping);
    /// Detour's update over `steps` steps of `step` seconds, each followed by ReadCrowd.
    void UpdateCrowd(int steps, float step);
    /// Path states, arrival and velocity of the agents in the crowd after an update.
    void ReadCrowd();
    /// Object positions (between the last two updates when `blend` < 1) and facing.
    void CrowdToObjects(float dt, float blend);

    /// Registered, active, enabled and not being destroyed: may stand in the crowd.
    bool CanStand(const NavMeshAgent& agent) const;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Unpark(NavMeshAgent& agent);
    bool Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    bool Request(NavMeshAgent& agent, Vec3 target);
    void ResetPath(NavMeshAgent& agent);
    void Park(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, Vec3 position);
    float RemainingDistance(const NavMeshAgent& agent) const;
    bool RemainingAtMost(const NavMeshAgent& agent, float distance) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
