/*
 * On each enable, compares the current level object with the last entry of PrefabsLevel and
 * deactivates its own object when they match.
 */
#include "play/HideOnLastLevel.h"

#include "platform/core/SceneObject.h"
#include "play/GamePlay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HideOnLastLevel)

void HideOnLastLevel::describe(TypeBuilder<HideOnLastLevel>&) {}

void HideOnLastLevel::onEnable() {
    const GamePlay* level = GamePlay::instance.get();
    // An empty list compares as null, so a null current level object then counts as a match too.
    if (level && level->currentLevelObject() == (level->PrefabsLevel.empty() ? nullptr : level->PrefabsLevel.back().get()))
        object().setActive(false);
}

}  // namespace quorvel
