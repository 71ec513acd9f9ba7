/*
 * Checks how a character mover walks, climbs, slides and is blocked, using small moves made
 * directly by the test. The fixture stands the walker at x = -2 on ground whose top is y = 0, and
 * each test then adds an obstacle near x = 0. Most tests need no world step, because move()
 * changes the object's position itself; the trigger test steps after every move so that contact
 * callbacks are delivered.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "platform/physics/CharacterMover.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class Mover : public ::testing::Test {
protected:
    void SetUp() override {
        box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        SceneObject* o = t.create("Walker");
        o->setPosition(Vec3(-2, 0.05f, 0));
        cc = o->addComponent<CharacterMover>();
        cc->center = Vec3(0, 1, 0);  // the object's origin is at the feet
        // Follows the direct write to center, and must come before settle() so that the first
        // moves use the new centre.
        cc->refresh();
        settle();
    }
    void settle() {
        // The walker starts 0.05 above the ground, so these downward moves bring it into contact
        // and make it grounded.
        for (int i = 0; i < 5; ++i) cc->move(Vec3(0, -0.1f, 0));
    }
    // Walks `frames` moves of `step` along `dir`, with a little gravity every move.
    int walk(Vec3 dir, int frames, float step = 0.05f) {
        int flags = 0;
        // Flags are gathered over the whole walk, so a side hit in any one move is still seen by
        // the caller. The small downward part keeps the walker pressed to the ground.
        for (int i = 0; i < frames; ++i) flags |= cc->move(dir * step + Vec3(0, -0.02f, 0));
        return flags;
    }
    Vec3 at() const { return cc->object().position(); }
    // Builds a tilted box 8 long and 1 thick. Going half its length along the slope and half its
    // thickness below the surface puts the lower end of the top face at the origin.
    void ramp(float degrees) {
        const float a = glm::radians(degrees);
        const Vec3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
        SceneObject* r = box(t, "Ramp", Vec3(0), Vec3(8, 1, 6));
        // Its top face starts at the origin and rises along +X.
        r->setPosition(along * 4.0f - normal * 0.5f);
        r->setEuler(Vec3(0, 0, degrees));
    }
    TestWorld t;
    CharacterMover* cc = nullptr;
};

TEST_F(Mover, StandsGroundedOnFlatGround) {
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(at().y, 0, 0.05f);
    walk(Vec3(1, 0, 0), 20);
    EXPECT_NEAR(at().x, -1, 0.02f);
    EXPECT_NEAR(at().y, 0, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
    // Moving up into the air is not grounded.
    cc->move(Vec3(0, 1, 0));
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(Mover, ClimbsAStepBelowStepOffset) {
    box(t, "Step", Vec3(2, 0.125f, 0), Vec3(4, 0.25f, 6));
    walk(Vec3(1, 0, 0), 100);
    // 100 moves of 0.05 are 5 m, so from -2 the walker reaches 3 without losing ground at the
    // step.
    EXPECT_NEAR(at().x, 3, 0.05f);
    EXPECT_NEAR(at().y, 0.25f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Mover, IsBlockedByAStepAboveStepOffset) {
    box(t, "Step", Vec3(2, 0.3f, 0), Vec3(4, 0.6f, 6));
    const int flags = walk(Vec3(1, 0, 0), 100);
    EXPECT_TRUE(flags & CollisionSides);
    // The step's face is at x = 0 and the walker's radius is 0.5, so its centre stops at -0.5.
    EXPECT_NEAR(at().x, -0.5f, 0.05f);
    EXPECT_NEAR(at().y, 0, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Mover, WalksUpAGentleSlopeButNotASteepOne) {
    ramp(30);
    walk(Vec3(1, 0, 0), 100);  // 5 m of input
    // Unhindered walking would end at x = 3; the steep case is the next test.
    EXPECT_GT(at().x, 2.5f);
    EXPECT_NEAR(at().y, at().x * std::tan(glm::radians(30.0f)), 0.25f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Mover, SteepSlopeStopsTheWalker) {
    ramp(60);
    walk(Vec3(1, 0, 0), 100);
    EXPECT_LT(at().x, 0.3f);
    EXPECT_LT(at().y, 0.4f);
}

TEST_F(Mover, SlidesAlongAWall) {
    box(t, "Wall", Vec3(0, 1.5f, 0), Vec3(0.2f, 3, 40));
    const int flags = walk(glm::normalize(Vec3(1, 0, 1)), 100);
    EXPECT_TRUE(flags & CollisionSides);
    EXPECT_NEAR(at().x, -0.1f - 0.5f, 0.05f);  // against the wall
    // The diagonal gives each axis 5 * 0.707, about 3.54 m, so more than 3 along z means the wall
    // took almost nothing from it.
    EXPECT_GT(at().z, 3.0f);                   // kept going along it
}

TEST_F(Mover, DisableAndTeleport) {
    cc->setEnabled(false);
    EXPECT_EQ(cc->move(Vec3(1, 0, 0)), CollisionNone);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u);
    // A disabled mover is no obstacle.
    EXPECT_FALSE(physics(t).raycast(Vec3(-2, 1, -5), Vec3(0, 0, 1), 10, kDefaultRaycastLayers));
    // Teleporting works while disabled, and the new place must hold once the mover is enabled.
    cc->teleport(Vec3(5, 0.05f, 5));
    cc->setEnabled(true);
    auto hit = physics(t).raycast(Vec3(5, 1, 0), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.get(), cc);
    // The ray starts 5 away from the centre and meets the surface one radius, 0.5, earlier.
    EXPECT_NEAR(hit->distance, 4.5f, 0.05f);
}

}  // namespace

namespace {
TEST_F(Mover, WalkingThroughATriggerEntersAndLeavesIt) {
    SceneObject* door = box(t, "Doorway", Vec3(0, 1, 0), Vec3(1, 2, 4), true);
    auto* rec = door->addComponent<ContactRecorder>();
    // The doorway spans x from -0.5 to 0.5. Walking from -2 to 3 with a radius of 0.5 touches it
    // from about -1 to 1, giving one entry and one exit.
    for (int i = 0; i < 100; ++i) {
        cc->move(Vec3(0.05f, -0.02f, 0));
        t.step(1, kStep);
    }
    EXPECT_EQ(rec->str(), "enter:Walker stay* exit:Walker");
}
}  // namespace
