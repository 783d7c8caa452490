#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Camera;
class MeshFilter;
class MeshRenderer;
}  // namespace eng

namespace game {

/// Moves the camera smoothly after its target at a fixed world offset; never rotates it.
///
/// Optional: with `boundsObjects` set, the ground the camera sees is kept inside the box of
/// those objects that are active (the floors of the open rooms), and centred on it along an
/// axis where the view is wider than the box; ShowPoint pans to a point for a moment. With
/// `minViewWidth` set, narrow screens widen the view until that much ground fits across.
class CameraFollow : public eng::Component {
public:
    float distance = 8;     // units behind the target along world -z
    float height = 12;      // units above the target
    float smoothness = 0.2f;  // seconds, smoothing time
    eng::Ref<eng::GameObject> camTarget;
    std::vector<eng::Ref<eng::GameObject>> boundsObjects;  // empty: no bounds
    float groundHeight = 0;                                 // y of the ground the view is fitted on
    float screenInsetTop = 0;  // HUD pixels at the top (under the HUD) that the fitted view leaves out
    // Optional: the ground width (units, at the screen's mid height) the view keeps on screens
    // too narrow for it: a perspective camera widens its field of view, an orthographic one its
    // size, never below what the scene gave. 0: the view is as the scene gave it.
    float minViewWidth = 0;

    static void Reflect(eng::Reflector<CameraFollow>& r);
    void LateUpdate() override;

    /// Looks at `point` (as if it were the target) for `seconds`, then follows the target again.
    void ShowPoint(eng::Vec3 point, float seconds);
    /// Takes over where `running` (the follow of the scene this one replaces) is: the camera's
    /// place, its smoothing and a point it is showing. The rotation stays this scene's.
    void ContinueFrom(const CameraFollow& running);

private:
    void FitWidth();
    eng::Vec3 Bounded(eng::Vec3 goal) const;
    bool BoxOfBounds(eng::Vec3& lo, eng::Vec3& hi) const;
    bool ViewOffsets(const eng::Camera& cam, int w, int h, eng::Vec3 out[4]) const;

    // The box of the bounds objects, kept while none of them moves, turns on or off or changes
    // its mesh's extent: what each looked like when it was taken.
    struct BoundsPart {
        const eng::GameObject* object = nullptr;
        const eng::MeshRenderer* renderer = nullptr;
        const eng::MeshFilter* filter = nullptr;
        eng::Vec3 meshCenter, meshExtents;
        uint32_t version = 0;
    };
    mutable std::vector<BoundsPart> boxParts_;
    mutable bool boxTaken_ = false;
    mutable bool boxAny_ = false;
    mutable eng::Vec3 boxLo_, boxHi_;
    // Where the screen's edges meet the ground, kept while the camera and screen stay as they were.
    struct ViewKey {
        eng::Vec3 position;
        eng::Quat rotation;
        int w = 0, h = 0;
        bool orthographic = false;
        float orthographicSize = 0, fieldOfView = 0, nearClip = 0, groundHeight = 0, screenInsetTop = 0;
        bool Same(const ViewKey& o) const;  // bit for bit: -0 is not 0 here
    };
    mutable ViewKey viewKey_;
    mutable bool viewTaken_ = false;
    mutable bool viewValid_ = false;
    mutable eng::Vec3 viewOffsets_[4];

    // The camera's view as the scene gave it, which the width fit widens from.
    bool designTaken_ = false;
    float designFieldOfView_ = 0, designOrthographicSize_ = 0;

    eng::Vec3 smoothVelocity;
    eng::Vec3 shownPoint;
    float showTimeLeft = 0;
};

}  // namespace game
