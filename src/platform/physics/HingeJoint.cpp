/*
 * Supplies the hinge kind of joint: exposes its fields to scene data and turns a world anchor and
 * axis into a Bullet hinge constraint.
 */
#include "platform/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HingeJoint)

void HingeJoint::describe(TypeBuilder<HingeJoint>& type) {
    type.field("axis", &HingeJoint::axis)
        .field("useLimits", &HingeJoint::useLimits)
        .field("min", &HingeJoint::min)
        .field("max", &HingeJoint::max);
}

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody* b,
                                                              const Vec3& worldAnchor,
                                                              const Vec3& worldAxis) const {
    btTransform frameA, frameB;
    // Bullet hinges turn about their frame's Z axis, so (0, 0, 1) is what gets laid along
    // worldAxis.
    frames(a, b, worldAnchor, worldAxis, Vec3(0, 0, 1), frameA, frameB);
    auto hinge = b ? std::make_unique<btHingeConstraint>(a, *b, frameA, frameB)
                   : std::make_unique<btHingeConstraint>(a, frameA);
    // Bullet takes radians: -90 and 45 degrees become about -1.571 and 0.785.
    if (useLimits) hinge->setLimit(btRadians(min), btRadians(max));
    return hinge;
}

}  // namespace quorvel
