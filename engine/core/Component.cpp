/*
 * Passes a component's timed calls and routines on to its scene.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace eng {

void Component::Schedule(const MethodKey& key, Scheduler::Thunk thunk, float delay, float period) {
    Scene& s = scene();
    // The scheduler gets an absolute due time: a delay of 2 at time 10 falls due at 12.
    s.scheduler().Add(GetHandle(), key, thunk, s.time.time + delay, period);
}

void Component::Cancel(const MethodKey& key) { scene().scheduler().Cancel(GetHandle(), key); }

bool Component::Pending(const MethodKey& key) const { return scene().scheduler().Pending(GetHandle(), key); }

void Component::StartRoutine(std::function<bool()> step) {
    // A routine that finishes in its first step is never stored.
    if (!step()) return;
    scene().AddRoutine(*this, std::move(step));
}

}  // namespace eng
