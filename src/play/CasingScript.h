#pragma once
// CasingScript: a spent casing follows the rifle for a moment after it is
// thrown, then stays where it is in the world.
#include "platform/core/Component.h"

namespace quorvel {

class CasingScript : public Component {
    QUORVEL_COMPONENT(CasingScript, Component)
public:
    void onCreate() override;
    void DetachParent();
};

}  // namespace quorvel
