#include "world/Crow.h"

#include <cmath>

#include "platform/core/Format.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "world/WorldSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Crow)

void Crow::describe(TypeBuilder<Crow>& t) {
    t.field("target", &Crow::target).field("speed", &Crow::speed);
    t.check([](const Crow& c, CheckContext& ctx) {
        if (!(c.speed > 0) || !std::isfinite(c.speed))
            ctx.error("speed: " + formatText("{}", c.speed) + " must be positive (it divides the step)");
    });
}

void Crow::onFrame() {
    const SceneObject* centre = target.get();
    const bool badSpeed = !(speed > 0) || !std::isfinite(speed);
    if (badSpeed || !centre) {
        // Dividing by a speed of 0 or less would send the crow to infinity or NaN.
        if (!reported_)
            componentError(*this, "Update",
                           badSpeed ? "speed " + formatText("{}", speed) + " is not positive; the crow stays"
                                    : std::string("target is not set; the crow stays"));
        reported_ = true;
        return;
    }
    const Vec3 sphere = Random::insideSphere(50);
    const Vec3 aim = centre->position() + sphere + kUp * static_cast<float>(Random::range(-50, 50));
    const Vec3 f = object().forward();
    turnTowardFull(object(), aim - object().position(), 0.5f * time().delta);
    // A fixed step per frame, as the bird always flew: faster at higher frame rates.
    object().translate(f / speed);
}

}  // namespace quorvel
