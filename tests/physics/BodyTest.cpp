/*
 * Checks how rigid bodies answer forces, drag, gravity, sleep, bad values and being switched off,
 * mostly against numbers worked out by hand. Each test builds its bodies in its own TestWorld,
 * steps it by kStep, changes a body and reads back its velocity, position or log lines. A field
 * written directly, such as mass or useGravity, takes effect at a following step, while an impulse
 * or velocity change shows in velocity() with no step in between.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Mass 2, push 10 along +X, then one 0.02 s step without gravity or drag.
struct ForceCase {
    ForceMode mode;
    // Also gives the expected position, since the body moves by its new velocity: in the Force
    // case 0.1 m/s for 0.02 s is 0.002 m.
    float velocityAfterStep;
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, MatchHandComputedVelocity) {
    TestWorld t;
    RigidBody* rb = ball(t, "Ball", Vec3(0));
    rb->mass = 2;
    rb->angularDrag = 0;
    // This step takes up the mass of 2, so the push below is divided by 2 and not by a default.
    t.step(1, kStep);
    rb->addForce(Vec3(10, 0, 0), GetParam().mode);
    rb->addTorque(Vec3(0, 0, 10), GetParam().mode);
    t.step(1, kStep);
    EXPECT_NEAR(rb->velocity().x, GetParam().velocityAfterStep, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-6f);
    // Only the sign is checked, because in the Force and Impulse modes the amount of spin depends
    // on the ball's inertia.
    EXPECT_GT(rb->angularVelocity().z, 0);
    // The node moved by the body's step.
    EXPECT_NEAR(rb->object().position().x, GetParam().velocityAfterStep * kStep, 1e-4f);
    // Nothing is added before this step, so a force that lingered would raise the Force case from
    // 0.1 to 0.2.
    t.step(1, kStep);
    // Forces last one step; impulses and velocity changes once.
    EXPECT_NEAR(rb->velocity().x, GetParam().velocityAfterStep, 1e-4f);
}

// The four results are 0.1, 0.2, 5 and 10, all different, so a mode treated as another one fails.
// The last argument names each case after its mode, and gtest needs those names to be unique.
INSTANTIATE_TEST_SUITE_P(Table, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2 * 0.02f},       // F/m dt
                                           ForceCase{ForceMode::Acceleration, 10.0f * 0.02f},    // a dt
                                           ForceCase{ForceMode::Impulse, 10.0f / 2},             // J/m
                                           ForceCase{ForceMode::VelocityChange, 10.0f}),         // dv
                         [](const auto& info) { return enumName(info.param.mode); });

TEST(Bodies, DragFreezeGravityAndKinematic) {
    TestWorld t;
    RigidBody* dragged = ball(t, "Dragged", Vec3(0));
    dragged->drag = 1;
    RigidBody* frozen = ball(t, "Frozen", Vec3(5, 0, 0));
    frozen->freezePositionX = true;
    RigidBody* falling = ball(t, "Falling", Vec3(10, 0, 0), 0.25f, true);
    // Gravity is on here too, so it is isKinematic alone that must keep this body in place.
    RigidBody* kinematic = ball(t, "Kinematic", Vec3(15, 0, 0), 0.25f, true);
    kinematic->isKinematic = true;
    t.step(1, kStep);
    dragged->setVelocity(Vec3(1, 0, 0));
    frozen->addForce(Vec3(3, 4, 0), ForceMode::VelocityChange);
    t.step(1, kStep);
    // 1 / 1.02 is 0.98039, while a plain 1 - 0.02 gives 0.98. The tolerance of 1e-4 is tight
    // enough to tell the two drag formulas apart.
    EXPECT_NEAR(dragged->velocity().x, 1 / (1 + 1 * 0.02f), 1e-4f);
    // The push was (3, 4, 0); the frozen axis drops its 3 and the free axis keeps its full 4.
    EXPECT_NEAR(frozen->velocity().x, 0, 1e-6f);
    EXPECT_NEAR(frozen->velocity().y, 4, 1e-4f);
    // Two steps have run by now, the one before the pushes and the one after, hence 0.04 s of
    // gravity.
    EXPECT_NEAR(falling->velocity().y, -9.81f * 0.04f, 1e-3f);
    EXPECT_EQ(kinematic->object().position(), Vec3(15, 0, 0));
    // Fields changed at run time apply at the next step.
    falling->useGravity = false;
    // Taken before the next steps as the baseline; with gravity still on, two more steps would add
    // about -0.39.
    const float vy = falling->velocity().y;
    t.step(2, kStep);
    EXPECT_NEAR(falling->velocity().y, vy, 1e-4f);
}

TEST(Bodies, ExplosionPushesAwayWithFalloff) {
    TestWorld t;
    RigidBody* nearBody = ball(t, "Near", Vec3(1, 0, 0));
    RigidBody* farBody = ball(t, "Far", Vec3(3, 0, 0));
    RigidBody* outside = ball(t, "Outside", Vec3(0, 0, 6));
    t.step(1, kStep);
    for (RigidBody* rb : {nearBody, farBody, outside}) rb->addExplosionForce(8, Vec3(0), 4, 0, ForceMode::VelocityChange);
    // Falloff is linear in distance over the radius of 4: at distance 1 the push is 8 * 0.75 = 6,
    // at distance 3 it is 8 * 0.25 = 2. Both are positive x, away from the centre at the origin.
    EXPECT_NEAR(nearBody->velocity().x, 8 * (1 - 1 / 4.0f), 1e-4f);
    EXPECT_NEAR(farBody->velocity().x, 8 * (1 - 3 / 4.0f), 1e-4f);
    // At distance 6 the body is beyond the radius, so it must get exactly nothing, not a small or
    // negative push.
    EXPECT_EQ(outside->velocity(), Vec3(0));
}

TEST(Bodies, SleepAndWake) {
    TestWorld t;
    // Gravity is on so that a body that is not really asleep would drift during the five steps
    // below.
    RigidBody* rb = ball(t, "Ball", Vec3(0), 0.25f, true);
    t.step(1, kStep);
    rb->sleep();
    EXPECT_TRUE(rb->isSleeping());
    const Vec3 still = rb->object().position();
    t.step(5, kStep);
    EXPECT_EQ(rb->object().position(), still);
    rb->wakeUp();
    t.step(5, kStep);
    EXPECT_LT(rb->object().position().y, still.y);
}

TEST(Bodies, BadMassAndValuesKeepTheBodyWorking) {
    TestWorld t;
    RigidBody* rb = ball(t, "Ball", Vec3(0));
    rb->mass = -3;
    t.step(1, kStep);
    // The bad field above is caught by the step and replaced by 1. The setter refuses its value at
    // the call and leaves the mass as it is.
    rb->setMass(std::nanf(""));
    rb->addForce(Vec3(std::nanf(""), 0, 0), ForceMode::Impulse);
    rb->addForce(Vec3(1, 0, 0), ForceMode::Impulse);
    const auto errors = t.log().linesStartingWith("error: ");
    // One line each for the mass field, setMass and the NaN force. ASSERT stops the test here, so
    // the indexing below cannot run past the end.
    ASSERT_EQ(errors.size(), 3u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: RigidBody on 'Ball': mass -3 must be positive and finite; keeping 1");
    EXPECT_EQ(errors[1], "error: RigidBody.setMass on 'Ball': mass nan must be positive and finite; ignored");
    EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);  // mass fell back to 1
}

TEST(Bodies, DisablingTheBodyLeavesAStaticShape) {
    TestWorld t;
    RigidBody* rb = ball(t, "Ball", Vec3(0), 0.25f, true);
    t.step(10, kStep);
    const float y = rb->object().position().y;
    // With the body off, the sphere stays in the world without falling, and a ray still finds it
    // but reports no rigid body.
    rb->setEnabled(false);
    t.step(10, kStep);
    EXPECT_EQ(rb->object().position().y, y);
    auto hit = physics(t).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &rb->object());
    EXPECT_EQ(hit->rigidbody.get(), nullptr);
    // Switching it back on must make the same object fall again from where it stood.
    rb->setEnabled(true);
    t.step(10, kStep);
    EXPECT_LT(rb->object().position().y, y);
}

}  // namespace

namespace {
TEST(Bodies, NonFinitePositionIsReportedOnceAndTheWorldGoesOn) {
    TestWorld t;
    // The top face lies at y = 0, so a ball of radius 0.25 comes to rest with its centre at 0.25.
    box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    RigidBody* rb = ball(t, "Ball", Vec3(0, 1, 0), 0.25f, true);
    t.step(5, kStep);
    rb->object().setPosition(Vec3(std::nanf(""), 0, 0));
    t.step(5, kStep);
    const auto errors = t.log().linesStartingWith("error: ");
    // Five steps ran with the bad position still set, yet only one line may be logged.
    ASSERT_EQ(errors.size(), 1u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: PhysicsWorld: 'Ball' has position (nan, 0, 0) or a rotation that is not finite; "
                         "its body stays where it was");
    // A fresh good pose puts it back into play.
    rb->object().setPosition(Vec3(3, 1, 0));
    // One second is enough for the 0.75 m drop, which takes about 0.4 s.
    t.step(50, kStep);
    EXPECT_NEAR(rb->object().position().x, 3, 1e-3f);
    EXPECT_NEAR(rb->object().position().y, 0.25f, 0.05f);
    EXPECT_TRUE(physics(t).raycast(Vec3(0, 5, 0), Vec3(0, -1, 0)));
}
}  // namespace
