#include "world/WorldSteps.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace quorvel {

void turnToward(SceneObject& object, Vec3 direction, float factor) {
    direction.y = 0;
    turnTowardFull(object, direction, factor);
}

void turnTowardFull(SceneObject& object, const Vec3& direction, float factor) {
    // A zero direction has no rotation to look along; keep the current one.
    if (glm::dot(direction, direction) < 1e-12f || !std::isfinite(direction.x + direction.y + direction.z)) return;
    const Quat goal = lookRotation(glm::normalize(direction));
    const Quat now = object.rotation();
    // Already looking that way (within a twentieth of a degree): leave the pose, and the
    // collider it moves, untouched.
    if (std::abs(glm::dot(now, goal)) > 1 - 1e-7f) return;
    object.setRotation(glm::normalize(glm::slerp(now, goal, std::clamp(factor, 0.0f, 1.0f))));
}

}  // namespace quorvel

#include "platform/anim/Animation.h"

namespace quorvel {

bool hasClip(const Animation& animation, std::string_view name) {
    auto named = [&](const AssetRef<Motion>& c) { return c && (c.name == name || c->name == name); };
    if (named(animation.clip)) return true;
    for (const auto& c : animation.clips)
        if (named(c)) return true;
    return false;
}

}  // namespace quorvel
