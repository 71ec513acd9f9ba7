#include "components/KinematicMover.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(KinematicMover)

void KinematicMover::describe(TypeBuilder<KinematicMover>& type) {
    type.field("speed", &KinematicMover::speed)
        .field("wrapMin", &KinematicMover::wrapMin)
        .field("wrapMax", &KinematicMover::wrapMax);
}

void KinematicMover::onPhysicsStep() {
    // Kinematic bodies follow their node; the wrap is a jump, not a sweep.
    SceneObject& node = object();
    Vec3 p = node.localPosition();
    p.x += speed * time().delta;
    if (p.x > wrapMax) p.x = wrapMin;
    node.setLocalPosition(p);
}

}  // namespace quorvel::workloads
