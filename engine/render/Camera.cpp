/*
 * Converts between world space and screen pixels from the camera's transform and lens fields,
 * which are read anew on each call. The way to the screen goes through the view and projection
 * matrices. The way back inverts no projection: it scales HalfExtents by the depth and places the
 * result with the transform, and ScreenPointToRay builds on that. The two ways agree only while
 * HalfExtents and ProjectionMatrix treat the field of view and the aspect alike.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace eng {

namespace {

// A zero or negative side gives aspect 1, which avoids a division by zero.
float AspectOf(int w, int h) { return h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f; }

}  // namespace

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Positive()
        .Unit("units")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Positive()
        .Below(180)
        .Unit("degrees")
        .Field("nearClip", &Camera::nearClip)
        .Positive()
        .Unit("units")
        .Field("farClip", &Camera::farClip)
        .Unit("units")
        .Doc("Must be beyond nearClip.")
        .Field("isMain", &Camera::isMain)
        .Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::Main(const Scene& scene) {
    for (Camera* c : scene.FindAll<Camera>())
        if (c->enabled && c->isMain) return c;
    return nullptr;
}

Mat4 Camera::ViewMatrix() const {
    // Unit scale is required here, because RigidInverse can undo only a rotation and a
    // translation.
    return Mat4::TRS(transform().Position(), transform().Rotation(), {1, 1, 1}).RigidInverse();
}

Vec2 Camera::HalfExtents(float aspect) const {
    // A 60 degree view gives tan(30) = 0.577 as half height at depth 1. The clamp must match the
    // one in ProjectionMatrix.
    float halfHeight = orthographic ? orthographicSize : std::tan(Clamp(fieldOfView, 0.01f, 179.0f) * kDeg2Rad * 0.5f);
    return {halfHeight * aspect, halfHeight};
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Kept sane for bad values set at run time; the loader refuses them in the file.
    float n = std::max(nearClip, 1e-4f);
    // Both projections divide by f - n, so far is pushed past near: near 0.3 with far 0.1 gives f
    // = 0.301.
    float f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        Vec2 h = HalfExtents(aspect);
        return Mat4::Orthographic(-h.x, h.x, -h.y, h.y, n, f);
    }
    return Mat4::Perspective(Clamp(fieldOfView, 0.01f, 179.0f), aspect, n, f);
}

Mat4 Camera::ViewProjection(int screenW, int screenH) const {
    return ProjectionMatrix(AspectOf(screenW, screenH)) * ViewMatrix();
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int screenW, int screenH) const {
    // The depth comes from view space because NDC z is not in world units.
    float depth = ViewMatrix().MultiplyPoint3x4(world).z;
    Vec3 ndc = ViewProjection(screenW, screenH).MultiplyPoint(world);
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(screenW), (ndc.y + 1.0f) * 0.5f * static_cast<float>(screenH),
            depth};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, int screenW, int screenH) const {
    // Undoes the pixel mapping of WorldToScreenPoint: x = 600 on a screen 800 wide gives 0.5. A
    // screen without width uses the centre.
    float nx = screenW > 0 ? screen.x / static_cast<float>(screenW) * 2.0f - 1.0f : 0.0f;
    float ny = screenH > 0 ? screen.y / static_cast<float>(screenH) * 2.0f - 1.0f : 0.0f;
    Vec2 h = HalfExtents(AspectOf(screenW, screenH));
    // A perspective view widens in proportion to depth, an orthographic one does not.
    float spread = orthographic ? 1.0f : screen.z;
    Vec3 view{nx * h.x * spread, ny * h.y * spread, screen.z};
    return transform().Position() + transform().Rotation() * view;
}

Camera::Ray Camera::ScreenPointToRay(Vec2 pixel, int screenW, int screenH) const {
    Vec3 nearPoint = ScreenToWorldPoint({pixel.x, pixel.y, nearClip}, screenW, screenH);
    // A second point one unit deeper gives the direction for both projections: along forward when
    // orthographic, fanning out from the eye when perspective.
    Vec3 farther = ScreenToWorldPoint({pixel.x, pixel.y, nearClip + 1.0f}, screenW, screenH);
    return {nearPoint, Normalized(farther - nearPoint)};
}

}  // namespace eng
