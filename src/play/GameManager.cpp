/*
 * Registers the component type with no fields or operations to describe.
 */
#include "play/GameManager.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(GameManager)

void GameManager::describe(TypeBuilder<GameManager>&) {}

}  // namespace quorvel
