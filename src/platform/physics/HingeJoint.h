#pragma once
#include "platform/physics/Joint.h"

namespace quorvel {

// Turns about `axis` (local) through the anchor, optionally within [min, max] degrees.
class HingeJoint : public Joint {
    QUORVEL_COMPONENT(HingeJoint, Joint)
public:
    Vec3 axis{1, 0, 0};
    bool useLimits = false;
    float min = 0;
    float max = 0;

    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const Vec3& worldAnchor,
                                                      const Vec3& worldAxis) const override;
    Vec3 localAxis() const override { return axis; }
};

}  // namespace quorvel
