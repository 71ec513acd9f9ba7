#pragma once
// The rifle scope seen from inside: everything outside a centred circle is
// covered, with a crosshair over the view. Drawn over the UI while its object
// is active and it is enabled; the game switches it on while aiming.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class ScopeOverlay : public Component {
    QUORVEL_COMPONENT(ScopeOverlay, Component)
public:
    float radius = 0.45f;  // of the screen height
    Colour colour{0, 0, 0, 1};
    Colour crosshairColour{0, 0, 0, 0.9f};
    float crosshairWidth = 2;  // pixels at the canvas reference height of 720
};

}  // namespace quorvel
