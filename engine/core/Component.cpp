#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace eng {

void Component::Schedule(const MethodKey& key, std::function<void()> call, float delay, float period) {
    Scene& s = scene();
    s.scheduler_.Add(GetHandle(), key, std::move(call), s.time.time + delay, period);
}

void Component::Cancel(const MethodKey& key) { scene().scheduler_.Cancel(GetHandle(), key); }

bool Component::Pending(const MethodKey& key) const { return scene().scheduler_.Pending(GetHandle(), key); }

void Component::StartRoutine(std::function<bool()> step) {
    if (!step()) return;
    Scene& s = scene();
    s.routines_.push_back({Ref<Component>(this), std::move(step), s.time.frameCount});
}

void Component::StartOneFrameRoutine(std::function<void()> body) {
    bool first = true;
    StartRoutine([first, body = std::move(body)]() mutable {
        if (!first) return false;
        first = false;
        body();
        return true;
    });
}

}  // namespace eng
