#pragma once
// Small steps the village characters share: turning toward a flat direction,
// and the one-line guards for missing companions on the same object.
#include <string_view>

#include "platform/core/Math.h"

namespace quorvel {

class SceneObject;

// Turns `object` toward looking along `direction` (its vertical part dropped) by
// spherical interpolation with `factor` (clamped to 0..1). A direction with no
// horizontal length leaves the rotation as it is.
void turnToward(SceneObject& object, Vec3 direction, float factor);

// The same turn toward a full 3D direction (the crow climbs and dives).
void turnTowardFull(SceneObject& object, const Vec3& direction, float factor);

}  // namespace quorvel

namespace quorvel {
class Animation;
// The clip-based animation can play a clip of this name.
bool hasClip(const Animation& animation, std::string_view name);
}  // namespace quorvel
