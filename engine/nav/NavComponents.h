#pragma once

namespace eng {

/// Registers NavWalkable, NavObstacle and NavMeshAgent for scene files, and a load check of the
/// "navigation" settings and of their fields. Safe to call more than once.
void RegisterNavComponents();

}  // namespace eng
