#pragma once
#include "platform/physics/Joint.h"

namespace quorvel {

// A ball joint whose `twistAxis` (local) swings inside a cone of swing1 x swing2
// degrees and twists by at most twistSpan degrees: shoulders, hips, necks.
class ConeTwistJoint : public Joint {
    QUORVEL_COMPONENT(ConeTwistJoint, Joint)
public:
    Vec3 twistAxis{1, 0, 0};
    float swingSpan1 = 45;
    float swingSpan2 = 45;
    float twistSpan = 20;

    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const Vec3& worldAnchor,
                                                      const Vec3& worldAxis) const override;
    Vec3 localAxis() const override { return twistAxis; }
};

}  // namespace quorvel
