/*
 * Turns a screen size into the number of pixels per canvas unit, following the canvas's reference
 * resolution and matching rules. The UI layout calls scaleFor on each pass and stores the result
 * in scale_, which scaleFactor reports.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Canvas)

void Canvas::describe(TypeBuilder<Canvas>& type) {
    type.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("matchShortSide", &Canvas::matchShortSide)
        .field("sortOrder", &Canvas::sortOrder)
        .state("scaleFactor", [](const Canvas& c) { return c.scale_; })
        .check([](const Canvas& c, CheckContext& ctx) {
            // Written as a negated test so that NaN is reported too.
            if (!(c.referenceResolution.x > 0 && c.referenceResolution.y > 0))
                ctx.error("Canvas.referenceResolution must be above 0");
        });
}

void Canvas::onCreate() {
    // Input first, so the UI sees this frame's events at step 1.
    Input::of(world());
    UiSystem::of(world());
}

float Canvas::scaleFor(Vec2 screen) const {
    // Unusable sizes, NaN included, give 1, because the layout divides the screen size by this
    // result.
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0) || !(screen.x > 0 && screen.y > 0)) return 1;
    if (matchShortSide)
        return std::min(screen.x, screen.y) / std::min(referenceResolution.x, referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blends the two ratios by their logarithms, so that opposite changes cancel out. For a
    // 1280x720 reference on a 2560x360 screen the logs are 1 and -1; at 0.5 they blend to 0 and
    // the scale is 1, where a plain average would give 1.25.
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

}  // namespace quorvel
