#pragma once
// Samoflange: spins its object about its own x axis at 30 degrees per second.
#include "platform/core/Component.h"

namespace quorvel {

class Samoflange : public Component {
    QUORVEL_COMPONENT(Samoflange, Component)
private:
    void onFrame() override;
};

}  // namespace quorvel
