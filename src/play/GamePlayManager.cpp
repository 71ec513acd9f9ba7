#include "play/GamePlayManager.h"

#include "platform/core/World.h"
#include "play/LevelHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(GamePlayManager)

void GamePlayManager::describe(TypeBuilder<GamePlayManager>& t) { t.op("Restart", &GamePlayManager::Restart); }

// No progress display, no ad, no click and no change of the time scale.
void GamePlayManager::Restart() { platformLoadSceneAsync(world(), "Gameplay"); }

}  // namespace quorvel
