#pragma once
// The rifle scope seen from inside: a round lens centred on the screen, black
// around it, a light vignette towards its rim and a reticle of thin lines, each
// with a contrasting edge so it shows on dark and bright targets alike. Drawn
// over the UI while its object is active and it is enabled; the game switches
// it on while aiming.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class ScopeOverlay : public Component {
    QUORVEL_COMPONENT(ScopeOverlay, Component)
public:
    float radius = 0.5f;  // of the screen's short side: 0.5 touches its edges
    Colour colour{0, 0, 0, 1};
    Colour crosshairColour{0, 0, 0, 0.9f};
    Colour crosshairEdgeColour{1, 1, 1, 0.65f};
    float crosshairWidth = 2;  // pixels when the short side is 720
    float vignette = 0.35f;    // darkening at the rim, 0..1
};

}  // namespace quorvel
