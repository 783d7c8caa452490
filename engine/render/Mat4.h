#pragma once
// 4x4 matrices for the camera and the renderer. Column-major like OpenGL: element (row, col)
// is m[col * 4 + row], so Data() goes to glUniformMatrix4fv with transpose = GL_FALSE.
//
// View space is the camera's local space: x right, y up, z forward (the way it looks). The
// projections map it to OpenGL clip space (NDC x, y, z in [-1, 1], near -> -1, far -> +1);
// both spaces have the same handedness, so nothing is mirrored on the way.
#include "engine/core/Math.h"

namespace eng {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    const float* Data() const { return m; }

    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4&) const = default;

    /// Full projective transform of a point, divided by w (a w near 0 is kept off zero).
    Vec3 MultiplyPoint(Vec3 p) const;
    /// Affine transform of a point (the bottom row is taken as 0 0 0 1).
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    /// Transform of a direction: the upper 3x3 only.
    Vec3 MultiplyVector(Vec3 v) const;

    static Mat4 Translation(Vec3 t);
    static Mat4 Rotation(Quat q);
    static Mat4 Scaling(Vec3 s);
    /// Translation * Rotation * Scale: local to parent space of a transform.
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    /// World to view for an eye at `eye` whose forward points at `target`, up as near `up` as it can be.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});
    /// Perspective projection; vertical field of view in degrees, aspect = width / height,
    /// clip distances in world units along the view direction (0 < nearClip < farClip).
    static Mat4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
    /// Orthographic projection of the view-space box [left, right] x [bottom, top] x [near, far].
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip);

    /// Inverse of a matrix made of rotation and translation only (no scale, no projection).
    Mat4 RigidInverse() const;
    Mat4 Transposed() const;
};

}  // namespace eng
