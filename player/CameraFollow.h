#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// Moves the camera smoothly after its target at a fixed world offset; never rotates it.
///
/// Optional: with `boundsObjects` set, the ground the camera sees is kept inside the box of
/// those objects that are active (the floors of the open rooms), and centred on it along an
/// axis where the view is wider than the box; ShowPoint pans to a point for a moment.
class CameraFollow : public eng::Component {
public:
    float distance = 8;     // units behind the target along world -z
    float height = 12;      // units above the target
    float smoothness = 0.2f;  // seconds, smoothing time
    eng::Ref<eng::GameObject> camTarget;
    std::vector<eng::Ref<eng::GameObject>> boundsObjects;  // empty: no bounds
    float groundHeight = 0;                                 // y of the ground the view is fitted on
    float screenInsetTop = 0;  // pixels at the top (under the HUD) that the fitted view leaves out

    static void Reflect(eng::Reflector<CameraFollow>& r);
    void LateUpdate() override;

    /// Looks at `point` (as if it were the target) for `seconds`, then follows the target again.
    void ShowPoint(eng::Vec3 point, float seconds);

private:
    eng::Vec3 Bounded(eng::Vec3 goal) const;

    eng::Vec3 smoothVelocity;
    eng::Vec3 shownPoint;
    float showTimeLeft = 0;
};

}  // namespace game
