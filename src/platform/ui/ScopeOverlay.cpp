#include "platform/ui/ScopeOverlay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ScopeOverlay)

void ScopeOverlay::describe(TypeBuilder<ScopeOverlay>& type) {
    type.field("radius", &ScopeOverlay::radius)
        .field("colour", &ScopeOverlay::colour)
        .field("crosshairColour", &ScopeOverlay::crosshairColour)
        .field("crosshairWidth", &ScopeOverlay::crosshairWidth)
        .check([](const ScopeOverlay& s, CheckContext& ctx) {
            if (!(s.radius > 0 && s.radius <= 1)) ctx.error("radius must be in (0, 1], got " + std::to_string(s.radius));
        });
}

}  // namespace quorvel
