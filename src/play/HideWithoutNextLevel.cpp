/*
 * Asks the current GamePlay on each enable whether a next level exists and deactivates its own
 * object if not; with no GamePlay the button stays.
 */
#include "play/HideWithoutNextLevel.h"

#include "platform/core/SceneObject.h"
#include "play/GamePlay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HideWithoutNextLevel)

void HideWithoutNextLevel::describe(TypeBuilder<HideWithoutNextLevel>&) {}

void HideWithoutNextLevel::onEnable() {
    const GamePlay* level = GamePlay::instance.get();
    if (level && !level->hasNextLevel()) object().setActive(false);
}

}  // namespace quorvel
