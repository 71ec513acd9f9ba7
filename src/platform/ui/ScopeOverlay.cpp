/*
 * Registers the look of the scope as scene fields and reports a radius or vignette outside its
 * range, without changing the value.
 */
#include "platform/ui/ScopeOverlay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ScopeOverlay)

void ScopeOverlay::describe(TypeBuilder<ScopeOverlay>& type) {
    type.field("radius", &ScopeOverlay::radius)
        .field("colour", &ScopeOverlay::colour)
        .field("crosshairColour", &ScopeOverlay::crosshairColour)
        .field("crosshairEdgeColour", &ScopeOverlay::crosshairEdgeColour)
        .field("crosshairWidth", &ScopeOverlay::crosshairWidth)
        .field("vignette", &ScopeOverlay::vignette)
        .check([](const ScopeOverlay& s, CheckContext& ctx) {
            // Zero would leave no lens, so it is excluded; 1 is allowed and gives a lens twice as
            // wide as the short side. The negated form catches NaN as well.
            if (!(s.radius > 0 && s.radius <= 1)) ctx.error("radius must be in (0, 1], got " + std::to_string(s.radius));
            if (!(s.vignette >= 0 && s.vignette <= 1))
                ctx.error("vignette must be in 0..1, got " + std::to_string(s.vignette));
        });
}

}  // namespace quorvel
