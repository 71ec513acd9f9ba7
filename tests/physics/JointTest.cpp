/*
 * Checks that hinge and cone-twist joints hold a swinging ball at the right distance from its
 * pivot, keep limits, and survive changes to the bodies they connect. Both tests place the ball 1
 * m from the origin and use an anchor in the ball's own space that lands on the origin, so
 * distance from the origin measures the joint's error directly.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A ball on a 1 m arm hinged to the world at the origin, starting level on +X.
TEST(Joints, HingeKeepsThePendulumOnItsCircleAndWithinLimits) {
    // Two seconds are enough for a free pendulum to pass the bottom at y = -1. With limits it
    // should stop near -sin(30 degrees) = -0.5; the check allows 36 degrees, about -0.59, for
    // solver give.
    for (bool limited : {false, true}) {
        TestWorld t;
        RigidBody* rb = ball(t, "Bob", Vec3(1, 0, 0), 0.1f, true);
        auto* hinge = rb->object().addComponent<HingeJoint>();
        hinge->anchor = Vec3(-1, 0, 0);
        hinge->axis = Vec3(0, 0, 1);
        hinge->useLimits = limited;
        hinge->min = -30;
        hinge->max = 30;
        float lowest = 0, worstRadius = 0;
        for (int i = 0; i < 100; ++i) {
            t.step(1, kStep);
            const Vec3 p = rb->object().position();
            lowest = std::min(lowest, p.y);
            worstRadius = std::max(worstRadius, std::abs(glm::length(p) - 1));
            EXPECT_NEAR(p.z, 0, 1e-3f);
        }
        EXPECT_TRUE(hinge->active());
        EXPECT_LT(worstRadius, 0.03f) << "limited " << limited;
        if (limited)
            EXPECT_GT(lowest, -std::sin(glm::radians(36.0f))) << "swung past its limit";
        else
            EXPECT_LT(lowest, -0.95f) << "swung through the bottom";
    }
}

TEST(Joints, ConeTwistChainHoldsTogetherAndRemakesAfterARebuild) {
    TestWorld t;
    RigidBody* upper = ball(t, "Upper", Vec3(0, 0, 0), 0.1f, false);
    // Kinematic, so the upper ball stays at the origin as a fixed pivot while the lower one
    // swings.
    upper->isKinematic = true;
    RigidBody* lower = ball(t, "Lower", Vec3(0, -1, 0), 0.1f, true);
    auto* cone = lower->object().addComponent<ConeTwistJoint>();
    cone->connectedBody = upper;
    cone->anchor = Vec3(0, 1, 0);
    cone->twistAxis = Vec3(0, 1, 0);
    lower->addForce(Vec3(3, 0, 0), ForceMode::VelocityChange);
    t.step(50, kStep);
    EXPECT_TRUE(cone->active());
    EXPECT_NEAR(glm::distance(lower->object().position(), Vec3(0)), 1, 0.05f);
    // A collider added to the lower body rebuilds it; the joint follows.
    lower->object().addComponent<BoxShape>()->size = Vec3(0.2f);
    t.step(50, kStep);
    EXPECT_TRUE(cone->active());
    EXPECT_NEAR(glm::distance(lower->object().position(), Vec3(0)), 1, 0.05f);
    // Destroying the upper body ends the joint without a crash.
    t.world().destroy(&upper->object());
    t.step(20, kStep);
    EXPECT_FALSE(cone->active());
    // A held ball could not get below about -1. After 0.4 s of free fall, roughly 0.8 m, it must
    // be past -1.5.
    EXPECT_LT(lower->object().position().y, -1.5f);
}

}  // namespace
