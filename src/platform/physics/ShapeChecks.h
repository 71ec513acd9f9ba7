/*
 * Small helpers that validate, print and reduce vectors for the collider code.
 */
#pragma once
// Size checks shared by the collider shapes.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/core/Math.h"

namespace quorvel::shape {

// NaN, infinity and zero all fail.
inline bool positive(float v) { return std::isfinite(v) && v > 0; }
inline bool positive(const Vec3& v) { return positive(v.x) && positive(v.y) && positive(v.z); }
inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline std::string text(const Vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
inline Vec3 absScale(const Vec3& s) { return Vec3(std::abs(s.x), std::abs(s.y), std::abs(s.z)); }
// Signs are dropped first, so a mirrored scale of (-3, 1, 2) gives 3, not 2.
inline float maxAbs(const Vec3& s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }

}  // namespace quorvel::shape
