#pragma once
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Mat4.h"
#include "engine/scene/Reflect.h"

namespace eng {

class Scene;

/// A view of the scene from its object: it looks along the transform's forward (+z local),
/// up along the transform's up; the transform's scale is ignored.
/// Screen points are pixels with the origin at the bottom left, like the pointer.
class Camera : public Component {
public:
    bool orthographic = false;
    /// Half the visible height in world units (orthographic only).
    float orthographicSize = 5.0f;
    /// Vertical field of view in degrees (perspective only).
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    /// Camera::Main returns the first active camera with this set.
    bool isMain = true;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    static void Reflect(Reflector<Camera>& r);

    /// The first enabled main camera on an active object, in hierarchy order; nullptr when none.
    static Camera* Main(const Scene& scene);

    struct Ray {
        Vec3 origin;
        Vec3 direction;  ///< unit length
    };

    /// World to view space (x right, y up, z forward).
    Mat4 ViewMatrix() const;
    /// View to OpenGL clip space for a screen of that width / height.
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ViewProjection(int screenW, int screenH) const;

    /// Pixels (origin bottom left) and, in z, the depth in world units along the camera's
    /// forward. Points behind the camera get a negative z (their x, y are mirrored).
    Vec3 WorldToScreenPoint(Vec3 world, int screenW, int screenH) const;
    /// Inverse of WorldToScreenPoint: pixel x, y and the depth in z.
    Vec3 ScreenToWorldPoint(Vec3 screen, int screenW, int screenH) const;
    /// The ray from the near plane through a pixel, into the scene.
    Ray ScreenPointToRay(Vec2 pixel, int screenW, int screenH) const;

private:
    // View-space half extents of the image at depth 1 (perspective) or anywhere (orthographic).
    Vec2 HalfExtents(float aspect) const;
};

}  // namespace eng
