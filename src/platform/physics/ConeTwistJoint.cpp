/*
 * Builds Bullet's cone-twist constraint from a shared anchor and axis, with the swing and twist
 * limits given in degrees.
 */
#include "platform/physics/ConeTwistJoint.h"

#include <btBulletDynamicsCommon.h>

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ConeTwistJoint)

void ConeTwistJoint::describe(TypeBuilder<ConeTwistJoint>& type) {
    type.field("twistAxis", &ConeTwistJoint::twistAxis)
        .field("swingSpan1", &ConeTwistJoint::swingSpan1)
        .field("swingSpan2", &ConeTwistJoint::swingSpan2)
        .field("twistSpan", &ConeTwistJoint::twistSpan);
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& a, btRigidBody* b,
                                                                  const Vec3& worldAnchor,
                                                                  const Vec3& worldAxis) const {
    btTransform frameA, frameB;
    // Bullet twists about the X axis of these frames, so X is the axis to be lined up with
    // worldAxis.
    frames(a, b, worldAnchor, worldAxis, Vec3(1, 0, 0), frameA, frameB);
    // Without a second body, the first is tied to the world.
    auto cone = b ? std::make_unique<btConeTwistConstraint>(a, *b, frameA, frameB)
                  : std::make_unique<btConeTwistConstraint>(a, frameA);
    // Bullet takes radians: 45 degrees becomes about 0.785.
    cone->setLimit(btRadians(swingSpan1), btRadians(swingSpan2), btRadians(twistSpan));
    return cone;
}

}  // namespace quorvel
