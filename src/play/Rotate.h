#pragma once
// Rotate: spins its object by a fixed step per frame about its own axes (the
// step is per frame, not per second, so the spin follows the frame rate).
#include "platform/core/Component.h"

namespace quorvel {

class Rotate : public Component {
    QUORVEL_COMPONENT(Rotate, Component)
public:
    float x = 0;
    float y = 0;
    float z = 0;

    void onFrame() override;
};

}  // namespace quorvel
