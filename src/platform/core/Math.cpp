/*
 * Converts between Euler angles, quaternions and look directions. quatFromEuler() multiplies yaw,
 * pitch and roll in that order, and eulerFromQuat() reads the angles back from the matrix of the
 * same product, so the order can only be changed in both together.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace quorvel {

Quat quatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

namespace {
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself; this snap keeps the result
    // below 360.
    if (d >= 359.9995f) d = 0;
    return d;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& qIn) {
    // Inverse of yaw * pitch * roll: read pitch from the rotated forward's height.
    const Quat q = glm::normalize(qIn);
    const Mat4 m = glm::mat4_cast(q);
    // Column-major: m[col][row]. Rotation matrix R = Ry * Rx * Rz.
    const float sinPitch = -m[2][1];
    float pitch, yaw, roll;
    // Facing almost straight up or down, yaw and roll turn about the same axis, so roll is fixed
    // at 0 and yaw takes the whole turn.
    if (std::abs(sinPitch) > 0.99999f) {
        pitch = std::copysign(glm::half_pi<float>(), sinPitch);
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    }
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)), wrapDegrees(glm::degrees(roll))};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (!(len > 1e-6f)) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An up vector parallel to forward gives a zero cross product. World Z is tried next, then X
    // in case forward lies along Z.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace quorvel
