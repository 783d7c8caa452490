/*
 * The agent's side of navigation: it holds the settings, flags and last known motion, and passes
 * the work to the scene's NavWorld, which as a friend writes the same members. Awake has to come
 * first, since it registers the agent. Until then calls find no world and answer false or an
 * infinite distance, or change just the agent's own state.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace eng {

// "isStopped" is bound to the member itself, so writing it does not run SetStopped. The computed
// entries use the getters and show what game code sees.
void NavMeshAgent::Reflect(Reflector<NavMeshAgent>& r) {
    r.Field("speed", &NavMeshAgent::speed)
        .Min(0)
        .Unit("units/s")
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Min(0)
        .Unit("units/s²")
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Min(0)
        .Unit("degrees/s")
        .Field("radius", &NavMeshAgent::radius)
        .Positive()
        .Unit("units")
        .Field("height", &NavMeshAgent::height)
        .Positive()
        .Unit("units")
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Min(0)
        .Unit("units")
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("isStopped", &NavMeshAgent::stopped_)
        .Computed("pathPending", [](const NavMeshAgent& a) { return a.pathPending(); })
        .Computed("hasPath", [](const NavMeshAgent& a) { return a.hasPath(); })
        // Infinite (no path yet) dumps as null, as every non-finite float does.
        .Computed("remainingDistance", [](const NavMeshAgent& a) { return a.remainingDistance(); })
        .Computed("destination", [](const NavMeshAgent& a) { return a.destination(); })
        .Computed("velocity", [](const NavMeshAgent& a) { return a.velocity(); });
}

// FindSystem may give null as well, so each caller tests the result.
NavWorld* NavMeshAgent::World() const {
    if (!HasAwoken()) return nullptr;
    return scene().FindSystem<NavWorld>();
}

// Takes the system by reference and not through World(), whose null would leave the agent
// unregistered.
void NavMeshAgent::Awake() { scene().System<NavWorld>().Register(*this); }

// An agent destroyed before its Awake never registered; World() is null then and nothing is
// undone.
void NavMeshAgent::OnDestroy() {
    if (NavWorld* w = World()) w->Unregister(*this);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    NavWorld* w = World();
    return w && w->Request(*this, target);
}

Vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : transform().Position(); }

void NavMeshAgent::ResetPath() {
    if (NavWorld* w = World()) w->ResetPath(*this);
}

void NavMeshAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) velocity_ = {};
    // Stopping is complete at this point, and so is resuming an agent that was only halted. Just a
    // parked one has to be put back.
    if (stopped || !parked_) return;
    // Joins the crowd at the next navigation update.
    if (NavWorld* w = World()) w->Unpark(*this);
    else parked_ = false;
}

void NavMeshAgent::Park() {
    // Returns before its unpark step, as `stopped` is true, so parking twice does not bring the
    // agent back in between. Without a world the agent ends up stopped but not parked.
    SetStopped(true);
    if (parked_) return;
    NavWorld* w = World();
    if (w) w->Park(*this);
}

bool NavMeshAgent::hasPath() const {
    // A parked agent is out of the crowd yet keeps its path, so `parked_` counts in place of a
    // crowd index.
    return hasDestination_ && !pending_ && !failed_ && (crowdIndex_ >= 0 || parked_);
}

float NavMeshAgent::remainingDistance() const {
    if (parked_) return parkedRemaining_;
    NavWorld* w = World();
    return w ? w->RemainingDistance(*this) : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent::RemainingAtMost(float distance) const {
    if (parked_) return parkedRemaining_ <= distance;
    NavWorld* w = World();
    // Without a world this matches comparing remainingDistance() itself: false for every finite
    // `distance`.
    return w ? w->RemainingAtMost(*this, distance) : std::numeric_limits<float>::infinity() <= distance;
}

bool NavMeshAgent::Warp(Vec3 position) {
    NavWorld* w = World();
    return w && w->Warp(*this, position);
}

bool NavMeshAgent::IsOnNavMesh() {
    NavWorld* w = World();
    // Join may add the agent to the crowd, which is why this query is not const.
    return w && w->Join(*this);
}

}  // namespace eng
