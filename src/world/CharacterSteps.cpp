/*
 * Stateless helpers that search an object tree by name and reduce rotations and angles to a plain
 * heading.
 */
#include "world/CharacterSteps.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace quorvel {

SceneObject* findDescendant(SceneObject& root, std::string_view name) {
    for (SceneObject* c : root.children()) {
        // A child is tested before its own subtree, and that subtree before the next sibling; root
        // itself is not matched.
        if (c->name() == name) return c;
        if (SceneObject* d = findDescendant(*c, name)) return d;
    }
    return nullptr;
}

Quat yawOnly(const Quat& q, const Quat& fallback) {
    const Vec3 f = q * kForward;
    // A horizontal length below 1e-5 gives no usable heading for atan2.
    if (f.x * f.x + f.z * f.z < 1e-10f) return fallback;
    return glm::angleAxis(std::atan2(f.x, f.z), kUp);
}

float signedDegrees(float degrees) {
    // fmod keeps the sign and stays within one turn, so a single correction is enough: 270 becomes
    // -90, and -180 becomes 180.
    float d = std::fmod(degrees, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace quorvel
