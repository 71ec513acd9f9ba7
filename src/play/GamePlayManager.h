#pragma once
// GamePlayManager: a button handler that loads the scene "Gameplay".
#include "platform/core/Component.h"

namespace quorvel {

class GamePlayManager : public Component {
    QUORVEL_COMPONENT(GamePlayManager, Component)
public:
    void Restart();
};

}  // namespace quorvel
