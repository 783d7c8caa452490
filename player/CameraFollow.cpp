/*
 * Eases the camera toward a goal worked out on each LateUpdate: the followed or shown point plus a
 * fixed offset, held so that the visible ground stays inside the floors' box. The width is fitted
 * first, because the ground offsets used by Bounded depend on the field of view or orthographic
 * size. Bounded combines two cached results, the floors' box and the screen edges' ground offsets,
 * and returns the goal unchanged when either is unavailable. The caches are mutable so that const
 * methods can refill them.
 */
#include "player/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/SmoothDamp.h"
#include "engine/ui/UiSystem.h"

namespace game {

void CameraFollow::Reflect(eng::Reflector<CameraFollow>& r) {
    r.Field("distance", &CameraFollow::distance)
        .Unit("units")
        .Field("height", &CameraFollow::height)
        .Unit("units")
        .Field("smoothness", &CameraFollow::smoothness)
        .Unit("s")
        .Ref("camTarget", &CameraFollow::camTarget)
        .Field("boundsObjects", &CameraFollow::boundsObjects)
        .Field("groundHeight", &CameraFollow::groundHeight)
        .Unit("units")
        .Field("screenInsetTop", &CameraFollow::screenInsetTop)
        .Unit("pixels")
        .Field("minViewWidth", &CameraFollow::minViewWidth)
        .Unit("units")
        .State("smoothVelocity", &CameraFollow::smoothVelocity);
}

// A new call replaces a pan still running. Zero or negative seconds show nothing, since LateUpdate
// uses the point only while time is left; the point gets the same offset and bounds as the target.
void CameraFollow::ShowPoint(eng::Vec3 point, float seconds) {
    shownPoint = point;
    showTimeLeft = seconds;
}

// Position and smoothing velocity go together: with the velocity left at zero the camera would
// stall and speed up again at the handover. The view taken by FitWidth is not copied, so it comes
// from this scene's own camera.
void CameraFollow::ContinueFrom(const CameraFollow& running) {
    transform().SetPosition(running.transform().Position());
    smoothVelocity = running.smoothVelocity;
    shownPoint = running.shownPoint;
    showTimeLeft = running.showTimeLeft;
}

void CameraFollow::LateUpdate() {
    eng::GameObject* target = camTarget.Get();
    if (!target || target->IsBeingDestroyed()) return;
    FitWidth();
    eng::Vec3 t = target->transform.Position();
    if (showTimeLeft > 0) {
        t = shownPoint;
        showTimeLeft -= scene().time.deltaTime;
    }
    eng::Vec3 goal = Bounded({t.x, t.y + height, t.z - distance});
    transform().SetPosition(eng::SmoothDamp(transform().Position(), goal, smoothVelocity, smoothness,
                                            std::numeric_limits<float>::infinity(), scene().time.deltaTime));
}

void CameraFollow::FitWidth() {
    if (!(minViewWidth > 0)) return;
    eng::Camera* cam = GetComponent<eng::Camera>();
    const eng::Input& input = scene().Service<eng::Input>();
    const int w = input.ScreenWidth(), h = input.ScreenHeight();
    if (!cam || w <= 0 || h <= 0) return;
    // Taken once, before the first write below. Read again later, the camera would return an
    // already widened view, and the fit could not narrow again when the screen gets wider.
    if (!designTaken_) {
        designTaken_ = true;
        designFieldOfView_ = cam->fieldOfView;
        designOrthographicSize_ = cam->orthographicSize;
    }
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    if (cam->orthographic) {
        // The orthographic size is half the view's height. For a width of 9 on a 1080 x 1920
        // screen the aspect is 0.5625 and 9 / 1.125 gives 8: 16 units high, 9 wide.
        cam->orthographicSize = std::max(designOrthographicSize_, minViewWidth / (2 * aspect));
        return;
    }
    // The width is taken where the view's centre meets the ground, the depth the follow looks at.
    const eng::Vec3 forward = cam->transform().Rotation() * eng::Vec3{0, 0, 1};
    if (forward.y > -1e-4f) return;
    const float depth = (groundHeight - cam->transform().Position().y) / forward.y;
    // Half the width over the depth is the tangent of the horizontal half angle; dividing by the
    // aspect makes it vertical. Width 10 at depth 10 and aspect 0.5 gives atan(1), so 90 degrees.
    // The cap below keeps the angle short of 180.
    const float needed = 2 * std::atan(minViewWidth / (2 * depth * aspect)) * eng::kRad2Deg;
    cam->fieldOfView = std::min(std::max(designFieldOfView_, needed), 170.0f);
}

// Where the ray through a pixel meets the ground, relative to the camera's position: with the
// camera's rotation and height fixed this offset does not change as the camera moves.
static bool GroundOffset(const eng::Camera& cam, eng::Vec2 pixel, int w, int h, float groundY, eng::Vec3& out) {
    eng::Camera::Ray ray = cam.ScreenPointToRay(pixel, w, h);
    if (std::fabs(ray.direction.y) < 1e-4f) return false;
    float s = (groundY - ray.origin.y) / ray.direction.y;
    out = ray.origin + ray.direction * s - cam.transform().Position();
    return true;
}

namespace {

// Bit for bit: a kept result stands only for exactly the inputs it came from.
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0, "floats only, no padding");
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool CameraFollow::ViewKey::Same(const ViewKey& o) const {
    return SameBits(position, o.position) && SameBits(rotation, o.rotation) && w == o.w && h == o.h &&
           orthographic == o.orthographic && SameBits(orthographicSize, o.orthographicSize) &&
           SameBits(fieldOfView, o.fieldOfView) && SameBits(nearClip, o.nearClip) &&
           SameBits(groundHeight, o.groundHeight) && SameBits(screenInsetTop, o.screenInsetTop);
}

bool CameraFollow::BoxOfBounds(eng::Vec3& lo, eng::Vec3& hi) const {
    // Floors stand still and turn on a few times a game: the box is taken again only then. A
    // floor's own mesh may be edited in place, so its extent is looked at each time.
    auto parts = [](const eng::GameObject* o, BoundsPart& part) {
        part.object = o;
        part.renderer = o && o->ActiveInHierarchy() ? o->GetComponent<eng::MeshRenderer>() : nullptr;
        part.filter = part.renderer ? o->GetComponent<eng::MeshFilter>() : nullptr;
        if (part.filter) {
            const eng::BoundingBox local = part.filter->CurrentMesh().LocalBounds();
            part.meshCenter = local.center;
            part.meshExtents = local.extents;
        }
    };
    // The sizes are compared first so that the loop can index both lists. Kept pointers are only
    // compared, never followed, as their objects may be gone by now.
    bool same = boxTaken_ && boxParts_.size() == boundsObjects.size();
    for (size_t i = 0; same && i < boundsObjects.size(); ++i) {
        const BoundsPart& was = boxParts_[i];
        BoundsPart now;
        parts(boundsObjects[i].Get(), now);
        same = now.object == was.object && now.renderer == was.renderer && now.filter == was.filter &&
               (!now.filter || (SameBits(now.meshCenter, was.meshCenter) && SameBits(now.meshExtents, was.meshExtents))) &&
               (!now.renderer || now.object->transform.Version() == was.version);
    }
    if (!same) {
        boxTaken_ = true;
        boxAny_ = false;
        boxParts_.assign(boundsObjects.size(), {});
        for (size_t i = 0; i < boundsObjects.size(); ++i) {
            BoundsPart& part = boxParts_[i];
            parts(boundsObjects[i].Get(), part);
            if (!part.renderer) continue;
            const eng::BoundingBox b = part.renderer->Bounds();
            // Read after Bounds brought the placement up to date: any later move changes it.
            part.version = part.object->transform.Version();
            if (!boxAny_) {
                boxLo_ = b.Min();
                boxHi_ = b.Max();
                boxAny_ = true;
            } else {
                // Only x and z are merged; y is dropped to 0 because Bounded does not read it.
                // Floors spanning x 0 to 10 and 8 to 16 give 0 to 16.
                boxLo_ = {std::min(boxLo_.x, b.Min().x), 0, std::min(boxLo_.z, b.Min().z)};
                boxHi_ = {std::max(boxHi_.x, b.Max().x), 0, std::max(boxHi_.z, b.Max().z)};
            }
        }
    }
    lo = boxLo_;
    hi = boxHi_;
    // With no active, rendered object the corners keep their old values, so the caller must look
    // at this flag first.
    return boxAny_;
}

bool CameraFollow::ViewOffsets(const eng::Camera& cam, int w, int h, eng::Vec3 out[4]) const {
    // The band is the HUD's: it grows with the HUD's scale.
    const float inset = screenInsetTop * scene().System<eng::UiSystem>().ScaleFor(w, h);
    const ViewKey key{cam.transform().Position(), cam.transform().Rotation(), w, h, cam.orthographic,
                      cam.orthographicSize, cam.fieldOfView, cam.nearClip, groundHeight, inset};
    if (!viewTaken_ || !key.Same(viewKey_)) {
        viewTaken_ = true;
        viewKey_ = key;
        float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // Midpoints of the left, right and bottom edges, then the top one lowered by the inset:
        // 1800 for a height of 1920 and an inset of 120. The first ray that misses ends the chain
        // and leaves later offsets as they were, so they count only when the result is true.
        viewValid_ = GroundOffset(cam, {0, fh / 2}, w, h, groundHeight, viewOffsets_[0]) &&
                     GroundOffset(cam, {fw, fh / 2}, w, h, groundHeight, viewOffsets_[1]) &&
                     GroundOffset(cam, {fw / 2, 0}, w, h, groundHeight, viewOffsets_[2]) &&
                     GroundOffset(cam, {fw / 2, fh - inset}, w, h, groundHeight, viewOffsets_[3]);
    }
    for (int i = 0; i < 4; ++i) out[i] = viewOffsets_[i];
    return viewValid_;
}

eng::Vec3 CameraFollow::Bounded(eng::Vec3 goal) const {
    if (boundsObjects.empty()) return goal;
    const eng::Camera* cam = GetComponent<eng::Camera>();
    const eng::Input* input = &scene().Service<eng::Input>();
    if (!cam || !input) return goal;
    eng::Vec3 lo, hi;
    if (!BoxOfBounds(lo, hi)) return goal;
    eng::Vec3 edges[4];
    if (!ViewOffsets(*cam, input->ScreenWidth(), input->ScreenHeight(), edges)) return goal;
    const eng::Vec3 left = edges[0], right = edges[1], bottom = edges[2], top = edges[3];
    // Keeps [goal + a, goal + b] inside [min, max], or centres it on them when it is wider.
    auto fit = [](float g, float a, float b, float min, float max) {
        // A view wider than the box has no allowed range, and clamp needs its low bound not above
        // its high one. With offsets -2 and 6 and a box from 0 to 6, the goal becomes 3 - 2 = 1
        // and the view spans -1 to 7. In a box from 0 to 20 the goal is clamped to 2 to 14.
        if (b - a >= max - min) return (min + max) / 2 - (a + b) / 2;
        return std::clamp(g, min - a, max - b);
    };
    goal.x = fit(goal.x, std::min(left.x, right.x), std::max(left.x, right.x), lo.x, hi.x);
    goal.z = fit(goal.z, std::min(bottom.z, top.z), std::max(bottom.z, top.z), lo.z, hi.z);
    return goal;
}

}  // namespace game
