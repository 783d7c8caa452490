/*
 * Sends the agent to one waypoint at Start and to the following one each time Update finds that it
 * has arrived.
 */
#include "engine/runtime/Patrol.h"

#include "engine/nav/NavMeshAgent.h"

namespace eng {

void Patrol::Start() { Head(); }

void Patrol::Head() {
    auto* agent = GetComponent<NavMeshAgent>();
    if (!agent || waypoints.empty()) return;
    // Wraps both ways: with 3 waypoints, 3 becomes 0 and -1 becomes 2.
    next = ((next % static_cast<int>(waypoints.size())) + static_cast<int>(waypoints.size())) % static_cast<int>(waypoints.size());
    if (GameObject* w = waypoints[static_cast<size_t>(next)].Get()) agent->SetDestination(w->transform.Position());
}

void Patrol::Update() {
    auto* agent = GetComponent<NavMeshAgent>();
    if (!agent || waypoints.empty() || !agent->HasArrived()) return;
    ++laps;
    ++next;
    Head();
}

}  // namespace eng
