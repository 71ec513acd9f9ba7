#pragma once
// The progress scene load: starts an asynchronous load of a scene by name and,
// at once and on every later frame until the load is done, sets the slider to
// the load progress / 0.9, clamped to 0..1.
#include <string>

#include "platform/core/Component.h"
#include "play/LevelHelpers.h"

namespace quorvel {

// Returns the routine for `owner` to start (its first step runs inside startRoutine).
Routine loadSceneWithProgress(Component& owner, std::string scene, Ref<Slider> slider);

}  // namespace quorvel
