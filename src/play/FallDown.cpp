/*
 * Polls the ammo manager's fail flag every frame; the body it adds then blocks a second one.
 */
#include "play/FallDown.h"

#include "play/AmmoManager.h"
#include "play/LevelHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(FallDown)

void FallDown::describe(TypeBuilder<FallDown>&) {}

void FallDown::onFrame() {
    const AmmoManager* ammo = AmmoManager::instance.get();
    if (ammo && ammo->isFail && !getComponent<RigidBody>()) object().addComponent<RigidBody>();
}

}  // namespace quorvel
