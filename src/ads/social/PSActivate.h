#pragma once
// PSActivate: signs the player in to game services when its scene starts.
#include "platform/core/Component.h"

namespace quorvel {

class PSActivate : public Component {
    QUORVEL_COMPONENT(PSActivate, Component)
public:
    // Before its first frame.
    void onStart() override;
};

}  // namespace quorvel
