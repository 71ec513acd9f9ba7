/*
 * Advances a per-object clock each frame, turns the x direction around when it passes the period,
 * and moves the node.
 */
#include "components/Flipper.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(Flipper)

void Flipper::describe(TypeBuilder<Flipper>& type) {
    type.field("t", &Flipper::t).field("period", &Flipper::period).field("dir", &Flipper::dir).field("flips",
                                                                                                   &Flipper::flips);
}

void Flipper::onFrame() {
    const float dt = time().delta;
    t += dt;
    // Subtracting the period keeps the overshoot: with period 1, a clock at 1.01 goes on from
    // 0.01.
    if (t > period) {
        t -= period;
        dir = -dir;
        ++flips;
    }
    SceneObject& node = object();
    // Only x follows dir; z always grows.
    node.setLocalPosition(node.localPosition() + Vec3(dir * 0.5f * dt, 0, 0.25f * dt));
}

}  // namespace quorvel::workloads
