#pragma once
// GameManager: placed in level scenes; it has no behaviour of its own.
#include "platform/core/Component.h"

namespace quorvel {

class GameManager : public Component {
    QUORVEL_COMPONENT(GameManager, Component)
public:
    void onStart() override {}
    void onFrame() override {}
};

}  // namespace quorvel
