#pragma once
// Small lookups the player, the horse and the creatures share.
#include <string_view>

#include "platform/core/Math.h"

namespace quorvel {

class SceneObject;
class AudioSource;
struct AudioClip;

// The first object named `name` below `root` (depth first), or null.
SceneObject* findDescendant(SceneObject& root, std::string_view name);

// The rotation about the vertical axis only (pitch and roll dropped); a rotation that looks
// straight up or down keeps `fallback`.
Quat yawOnly(const Quat& q, const Quat& fallback);

// Degrees in (-180, 180].
float signedDegrees(float degrees);

}  // namespace quorvel
