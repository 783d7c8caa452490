/*
 * Builds, combines and applies the 4x4 transforms behind the camera's view and projection. Points
 * are column vectors, so in A * B it is B that acts first, and a translation sits in column 3. The
 * builders start from the identity that a default Mat4 holds and write only the entries that
 * differ. World-to-view matrices come from placing the eye with TRS at unit scale and then taking
 * RigidInverse.
 */
#include "engine/render/Mat4.h"

namespace eng {

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
            r.At(row, col) = s;
        }
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec3 a = MultiplyPoint3x4(p);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // Keeps the divisor off zero but preserves its sign, so a point just behind the eye does not
    // jump to the other side; exactly 0 becomes 1e-7.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    return a / w;
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    // Column 3 is left out, since moving an object does not change a direction.
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Mat4 Mat4::Translation(Vec3 t) {
    Mat4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Rotation(Quat q) {
    Mat4 r;
    // Column i of a rotation matrix is where the rotation sends axis i.
    Vec3 axes[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) r.At(row, col) = axes[col][row];
    return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

Mat4 Mat4::TRS(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 r = Rotation(rotation);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals Rotation * Scaling without a full product, so the scale acts
        // along the object's own axes, before the turn.
        r.At(row, 0) *= scale.x;
        r.At(row, 1) *= scale.y;
        r.At(row, 2) *= scale.z;
    }
    r.At(0, 3) = position.x;
    r.At(1, 3) = position.y;
    r.At(2, 3) = position.z;
    return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    return TRS(eye, Quat::LookRotation(target - eye, up), {1, 1, 1}).RigidInverse();
}

Mat4 Mat4::Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
    // The cotangent of half the angle: 90 degrees gives 1, so a point as high as it is deep lands
    // on the top edge.
    float f = 1.0f / std::tan(fieldOfViewDegrees * kDeg2Rad * 0.5f);
    Mat4 r;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // Clip w is the view depth, so the divide brings z = near to -1 and z = far to +1.
    r.At(2, 2) = (farClip + nearClip) / (farClip - nearClip);
    // With near 1 and far 3 the row is 2z - 3: depth 1 gives -1 / 1 = -1, depth 3 gives 3 / 3 = 1.
    r.At(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
    r.At(3, 2) = 1.0f;
    // Clears the identity's 1, which would make w the depth plus one.
    r.At(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float nearClip, float farClip) {
    Mat4 r;
    // Each axis is scaled to length 2 and then centred: left 0 and right 10 give 0.2x - 1, from -1
    // to 1. The bottom row stays 0 0 0 1, so w is 1.
    r.At(0, 0) = 2.0f / (right - left);
    r.At(1, 1) = 2.0f / (top - bottom);
    r.At(2, 2) = 2.0f / (farClip - nearClip);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    r.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
    return r;
}

Mat4 Mat4::RigidInverse() const {
    Mat4 r;
    // The transpose undoes a rotation, but not a scale.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.At(row, col) = At(col, row);
    Vec3 t{At(0, 3), At(1, 3), At(2, 3)};
    // Undoing p -> R p + t gives R^T p - R^T t, so the offset must itself be turned back by the
    // transposed part, which has to be filled in first.
    Vec3 inv = -r.MultiplyVector(t);
    r.At(0, 3) = inv.x;
    r.At(1, 3) = inv.y;
    r.At(2, 3) = inv.z;
    return r;
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.At(row, col) = At(col, row);
    return r;
}

}  // namespace eng
