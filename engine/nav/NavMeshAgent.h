#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

class NavWorld;

/// Walks its object over the scene's navigation mesh (NavWorld) to a destination, avoiding other
/// agents. The object's position is driven by the agent after each frame's scheduled calls and
/// routines: x and z follow the agent, y is the mesh height plus `baseOffset`. Moving the object
/// from game code teleports the agent there (like Warp).
///
/// The agent joins the crowd on its first frame (or first call below) at its object's position,
/// snapped to the mesh; an agent on an inactive object, or disabled, leaves the crowd and stands
/// still, keeping its destination, and carries on once active again.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;            ///< top speed, m/s
    float acceleration = 8.0f;     ///< m/s²
    float angularSpeed = 120.0f;   ///< turn rate when facing the walk direction, degrees/s
    float radius = 0.5f;           ///< avoidance radius, m
    float height = 2.0f;           ///< m
    float stoppingDistance = 0.0f; ///< arrival once the remaining path is this short, m
    float baseOffset = 0.0f;       ///< object y above the mesh, m
    bool updateRotation = true;    ///< turn the object (about y) to face where it walks

    static void Reflect(Reflector<NavMeshAgent>& r);

    /// Plans a path to the mesh point nearest `target` (within 4 m across, 2.5 m up or down).
    /// False when that point or the agent itself is not on the mesh (or the object is inactive,
    /// or the agent has not had its Awake yet); the previous destination then stays.
    bool SetDestination(Vec3 target);
    /// The destination on the mesh; the agent's own position when it has none.
    Vec3 destination() const;
    /// Forgets the destination; the agent stands still.
    void ResetPath();

    /// Halts the agent at once (velocity zero), keeping destination and path; false resumes.
    void SetStopped(bool stopped);
    bool IsStopped() const { return stopped_; }
    /// Halts like SetStopped(true) and steps out of the crowd: others walk through where it
    /// stands (a customer sitting at a table), and it costs the crowd nothing. Its object stays
    /// put, its destination and path are kept (remainingDistance as when it parked). It joins
    /// again where its object stands on SetStopped(false), SetDestination or Warp.
    void Park();
    bool IsParked() const { return parked_; }

    /// True from SetDestination until the path is planned: at least until the next frame's
    /// navigation update, longer while many agents wait for Detour's path queue.
    bool pathPending() const { return pending_; }
    /// Has a planned path to its destination (also once arrived or stopped).
    bool hasPath() const;
    /// Along the path from the agent to the destination, m; +infinity without a path or while
    /// it is pending; 0 when standing on the destination, at most stoppingDistance once arrived
    /// (unless another agent stands on the destination, see HasArrived).
    float remainingDistance() const;
    /// remainingDistance() <= `distance`, without working out the path's length while the
    /// agent is plainly farther than that from its goal (most of a walk).
    bool RemainingAtMost(float distance) const;
    /// World velocity, m/s; exactly zero when stopped, arrived, idle or off the crowd.
    Vec3 velocity() const { return velocity_; }
    /// Whether it stands at its destination: within stoppingDistance, or as near as it gets when
    /// another standing agent occupies the destination (it walks on once that one leaves).
    bool HasArrived() const { return arrived_; }

    /// Teleports the agent to the mesh point nearest `position` (and moves its object there);
    /// a destination is planned afresh from there. False when there is no mesh near.
    bool Warp(Vec3 position);
    /// Whether the agent stands on the mesh in the crowd (joins now if it can).
    bool IsOnNavMesh();

    void Awake() override;
    void OnDestroy() override;

private:
    friend class NavWorld;
    friend struct InvariantBreaker;
    NavWorld* World() const;

    int crowdIndex_ = -1;
    int registryIndex_ = -1;
    int liveIndex_ = -1;  // in the world's list of agents it steps: registered and not parked
    bool hasDestination_ = false;
    bool stopped_ = false;
    bool pending_ = false;
    bool arrived_ = false;
    bool blocked_ = false;  // arrived as near as it could: another agent stands on the goal
    bool failed_ = false;
    bool moving_ = false;
    bool parked_ = false;
    float parkedRemaining_ = 0;
    mutable float remaining_ = 0;        // remainingDistance as of the world's revision below
    mutable uint64_t remainingAt_ = 0;
    Vec3 destination_{};
    Vec3 velocity_{};
    Vec3 written_{};  // object position the world last set, to notice moves by game code
    Vec3 placed_{};   // the position it was asked to set then (written_ may differ by rounding)
};

}  // namespace eng
