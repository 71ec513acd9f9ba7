// Root motion handed to the character mover: collide-and-slide, its own fall,
// the collider switched off.
#include <gtest/gtest.h>

#include "anim/AnimFixture.h"
#include "physics/PhysicsFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/CharacterMover.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// 1.5 m forward per second, looping.
const char* kWalk = R"({ "clips": { "Walk": { "length": 1, "loop": true, "root": [[0, 0, 0, 0], [1, 0, 0, 1.5]] } },
    "layers": [ { "states": [ { "name": "Walk", "clip": "Walk" } ] } ] })";

// Gives one object both a mover and an animation controller whose walk clip supplies 1.5 m/s of
// root motion, which is 0.03 m per 0.02 s step. The tests never call move themselves: they step
// the world and look at where the hero ends up.
struct RootMotionMover : ::testing::Test {
    void SetUp() override {
        box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
        hero = t.create("Hero");
        hero->setPosition(Vec3(0, 0.02f, 0));
        mover = hero->addComponent<CharacterMover>();
        mover->center = Vec3(0, 1, 0);
        mover->radius = 0.4f;
        // Called once the centre and radius are set, so that the mover takes up the new values.
        mover->refresh();
        anim = hero->addComponent<AnimationController>();
        anim->setController(controllerFrom(kWalk));
        anim->applyRootMotion = true;
    }
    Vec3 at() const { return hero->position(); }
    void face(float yawDegrees) { hero->setEuler(Vec3(0, yawDegrees, 0)); }
    TestWorld t;
    SceneObject* hero = nullptr;
    CharacterMover* mover = nullptr;
    AnimationController* anim = nullptr;
};

TEST_F(RootMotionMover, ClimbsAQuarterMetreStep) {
    // The top is at 0.125 + 0.125 = 0.25 and the box spans z 2 to 6, so 4.5 m of walking ends on
    // top of it.
    box(t, "Step", Vec3(0, 0.125f, 4), Vec3(4, 0.25f, 4));
    t.step(150, kStep);  // 3 s: 4.5 m
    EXPECT_NEAR(at().z, 4.5f, 0.05f);
    EXPECT_NEAR(at().y, 0.25f, 0.03f);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_EQ(mover->fallSpeed(), 0);
}

TEST_F(RootMotionMover, SlidesAlongAWallItWalksInto) {
    box(t, "Wall", Vec3(0, 1.5f, 2), Vec3(20, 3, 0.5f));
    // At 45 degrees the 1.5 m/s splits into about 1.06 m/s on each axis, so 3 s would give roughly
    // 3.2 m along the wall.
    face(45);  // half into the wall, half along it
    t.step(150, kStep);
    // The near face is at 1.75; less the radius of 0.4 the centre stops at 1.35, with 2 cm of
    // slack. The lower bound on the next line shows that the hero did reach the wall.
    EXPECT_LT(at().z, 2 - 0.25f - 0.4f + 0.02f) << "never through the wall";
    EXPECT_GT(at().z, 1.2f);
    EXPECT_GT(at().x, 2.5f) << "the part along the wall is kept";
    EXPECT_NEAR(at().y, 0, 0.03f);
}

TEST_F(RootMotionMover, FallsOffALedgeAndLandsWithTheFallReset) {
    // A 3 m high shelf that ends at z = 2; the ground below.
    box(t, "Shelf", Vec3(0, 1.5f, -3), Vec3(6, 3, 10));
    hero->setPosition(Vec3(0, 3.02f, 0));
    // Object and mover are both put on the shelf, so the walk starts there rather than at the spot
    // from SetUp.
    mover->teleport(hero->position());
    float fastest = 0;
    bool leftGround = false, landed = false;
    for (int i = 0; i < 150; ++i) {
        t.step(1, kStep);
        fastest = std::max(fastest, mover->fallSpeed());
        leftGround = leftGround || !mover->isGrounded();
        // Standing on the shelf is grounded as well, so a landing counts only after the ground was
        // left and near height 0.
        if (leftGround && mover->isGrounded() && at().y < 0.05f) landed = true;
    }
    EXPECT_TRUE(leftGround);
    EXPECT_TRUE(landed);
    EXPECT_GT(fastest, 5.0f) << "a 3 m fall reaches about 7.7 m/s";
    EXPECT_LT(fastest, 9.0f);
    EXPECT_EQ(mover->fallSpeed(), 0);
    EXPECT_NEAR(at().y, 0, 0.03f);
    EXPECT_GT(at().z, 3.0f);
}

TEST_F(RootMotionMover, FallSpeedIsCappedAt50) {
    // The ground reaches 30 m from the origin, so 100 is well clear of it. Eight seconds of capped
    // fall cover less than 400 m of the 5000.
    hero->setPosition(Vec3(100, 5000, 100));  // nothing below
    mover->teleport(hero->position());
    anim->applyRootMotion = true;
    t.step(400, kStep);  // 8 s of free fall would be 78 m/s
    EXPECT_FLOAT_EQ(mover->fallSpeed(), CharacterMover::kMaxFallSpeed);
    // The fall speed is positive downwards, while the velocity carries the sign of the axis.
    EXPECT_NEAR(mover->velocity().y, -50, 0.5f);
}

TEST_F(RootMotionMover, WithTheColliderOffTheObjectMovesDirectlyThroughWalls) {
    // The wall fills z 0.75 to 1.25, right across the 3 m path.
    box(t, "Wall", Vec3(0, 1.5f, 1), Vec3(20, 3, 0.5f));
    mover->setEnabled(false);
    t.step(100, kStep);  // 3 m
    EXPECT_NEAR(at().z, 3.0f, 0.01f);
    // The 2 cm gap from SetUp must still be there: without the collider nothing pulls the hero
    // onto the ground.
    EXPECT_NEAR(at().y, 0.02f, 1e-4) << "no fall without the collider";
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST_F(RootMotionMover, RootMotionOffLeavesTheMoverStill) {
    anim->applyRootMotion = false;
    hero->setPosition(Vec3(0, 2, 0));  // even in the air: the mover itself does not fall
    t.step(50, kStep);
    // Compared exactly, since no part of the step may write the position.
    EXPECT_EQ(at(), Vec3(0, 2, 0));
}

}  // namespace
