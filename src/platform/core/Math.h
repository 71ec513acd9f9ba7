#pragma once
// Math types for engine and game code. Convention: +Y up, +Z forward, +X right;
// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace quorvel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Colour = glm::vec4;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);  // degrees, each in [0, 360)
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

}  // namespace quorvel
