/*
 * Nudges the intensity of the Light on its own object, which is looked up again on each call, so a
 * light added later is picked up. With smooth at its default 0 the intensity does not change.
 */
#include "render/LightFlickering.h"

#include <algorithm>

#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/gfx/Light.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LightFlickering)

void LightFlickering::describe(TypeBuilder<LightFlickering>& t) {
    t.field("smooth", &LightFlickering::smooth);
    t.check([](const LightFlickering& f, CheckContext& ctx) {
        if (!f.object().getComponent<Light>()) ctx.error("LightFlickering needs a Light on its object");
    });
}

void LightFlickering::onAfterFrame() {
    Light* light = getComponent<Light>();
    if (!light) {
        if (!reported_) componentError(*this, "LateUpdate", "no Light on the object; nothing flickers");
        reported_ = true;
        return;
    }
    if (!light->enabled()) return;
    const float target = Random::range(0.f, 7.f);
    // The clamp keeps a long frame from overshooting the target. With smooth 5 and a 0.02 s frame
    // t is 0.1, so intensity 2 with target 7 becomes 2.5.
    const float t = std::clamp(time().delta * smooth, 0.f, 1.f);
    light->intensity = light->intensity + (target - light->intensity) * t;
}

}  // namespace quorvel
