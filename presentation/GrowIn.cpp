/*
 * Shrinks an object shown during play to a hundredth of its size in Awake, then lets Update ease
 * it back to the scale saved in fullScale.
 */
#include "presentation/GrowIn.h"

#include "engine/core/Scene.h"

namespace game {

void GrowIn::Reflect(eng::Reflector<GrowIn>& r) {
    r.Field("seconds", &GrowIn::seconds)
        .Positive()
        .Unit("s")
        .Field("ease", &GrowIn::ease)
        .Field("startGrace", &GrowIn::startGrace)
        .Unit("s")
        .Computed("growing", [](const GrowIn& g) { return g.growing; });
}

void GrowIn::Awake() {
    // Returning here leaves growing false, so the object keeps its scale and the first Update
    // stops.
    if (scene().time.time < startGrace || seconds <= 0) return;
    fullScale = transform().LocalScale();
    transform().SetLocalScale(fullScale * 0.01f);
    growing = true;
}

void GrowIn::Update() {
    // Nothing grows twice: once grown (or shown at the start) it leaves the frame's calls.
    if (!growing) {
        StopPhase(kUpdatePhase);
        return;
    }
    elapsed += scene().time.deltaTime;
    float t = elapsed / seconds;
    // Ends on the saved scale itself, whatever the last eased value was.
    if (t >= 1) {
        transform().SetLocalScale(fullScale);
        growing = false;
        return;
    }
    transform().SetLocalScale(fullScale * eng::Evaluate(ease, t));
}

}  // namespace game
