#pragma once
// chacheCalls: asks the interstitial network to cache its three locations
// when its scene starts.
#include "platform/core/Component.h"

namespace quorvel {

class chacheCalls : public Component {
    QUORVEL_COMPONENT(chacheCalls, Component)
public:
    // Once, when first enabled; the services exist.
    void onStart() override;
};

}  // namespace quorvel
