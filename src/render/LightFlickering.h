#pragma once
// LightFlickering: after every frame, blends its light's intensity toward a new random
// target in 0..7 by frame time x smooth (clamped to 0..1). A disabled light is left alone.
#include "platform/core/Component.h"

namespace quorvel {

class LightFlickering : public Component {
    QUORVEL_COMPONENT(LightFlickering, Component)
public:
    float smooth = 0;

private:
    void onAfterFrame() override;
    bool reported_ = false;
};

}  // namespace quorvel
