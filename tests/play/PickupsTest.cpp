/*
 * Drives fruit pickups, pushed and spinning props and the aiming rig through hand-stepped frames,
 * then reads the resulting state. The LevelFixture cases set their fields before start(), then
 * feed input or drop an object and step. Fed axes and keys keep their value until fed again, so
 * the number of steps decides how far the rig turns.
 */
#include <gtest/gtest.h>

#include "play/AddForce.h"
#include "play/LevelFixture.h"
#include "play/Rotate.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds the object inactive, so its tag, shape and body are all in place when it goes live half a
// unit above the trigger's position.
SceneObject* dropInto(LevelFixture& f, const std::string& name, const std::string& tag) {
    SceneObject* o = f.t.create(name);
    o->setTag(tag);
    o->setPosition(f.trigger->object().position() + Vec3{0, 0.5f, 0});
    o->setActive(false);
    o->addComponent<BoxShape>()->size = Vec3{0.3f};
    o->addComponent<RigidBody>()->useGravity = false;  // a static pair never triggers
    o->setActive(true);
    return o;
}

TEST(FruitTrigger, AnAppleBecomesTheLoadoutsFruitWithAShortPlusOne) {
    LevelFixture f({.vehicle = 2});
    f.start();
    SceneObject* apple = dropInto(f, "Apple", "apple");
    // Copied before stepping: the apple is gone from the world afterwards, so its pointer can't be
    // read.
    const Vec3 at = apple->position();
    f.t.step(2);
    EXPECT_EQ(f.t.world().find("Apple"), nullptr);
    SceneObject* fruit = f.t.world().find("Fruit2");
    ASSERT_NE(fruit, nullptr);
    EXPECT_LT(glm::length(fruit->position() - at), 1e-4f);
    EXPECT_TRUE(f.plusOne->activeSelf());
    EXPECT_TRUE(f.trigger->crack->isPlaying());
    EXPECT_FALSE(f.gameOver->activeSelf());
    f.t.run(0.55);
    EXPECT_FALSE(f.plusOne->activeSelf());
}

TEST(FruitTrigger, AFallObjectFailsTheLevelAtOnceButPropsStayPut) {
    LevelFixture f;
    f.start();
    dropInto(f, "Crate", "fall");
    f.t.step(2);
    EXPECT_TRUE(f.gameOver->activeSelf());
    EXPECT_EQ(f.t.log().count("Mission Aborted"), 0u);
    EXPECT_EQ(f.fallProp->getComponent<RigidBody>(), nullptr);
}

TEST(Props, AddForcePushesAlongItsAxisAndGoesThreeSecondsLater) {
    LevelFixture f;
    f.start();
    // 1 pushes along y, 2 along z, and 7 stands for a number that pushes nowhere.
    for (int action : {1, 2, 7}) {
        SceneObject* o = f.t.create("Pushed" + std::to_string(action));
        o->setActive(false);
        auto* body = o->addComponent<RigidBody>();
        body->useGravity = false;
        o->addComponent<AddForce>()->actionNo = action;
        o->setActive(true);
        f.t.step(2, 0.02);  // its first physics step comes after its start
        const Vec3 v = body->velocity();
        if (action == 1) {
            // A push of 500 to 699 over one 0.02 s step gives 10 to 13.98.
            EXPECT_GE(v.y, 500 * 0.02f - 1e-3f);
            EXPECT_LE(v.y, 699 * 0.02f + 1e-3f);
        } else if (action == 2) {
            EXPECT_GE(v.z, 500 * 0.02f - 1e-3f);
        } else {
            EXPECT_EQ(v, Vec3{0});
        }
        // With the 0.04 s already stepped this reaches 2.94 s, and the next run 3.14 s, bracketing
        // the three seconds.
        f.t.run(2.9);
        EXPECT_NE(f.t.world().find(o->name()), nullptr);
        f.t.run(0.2);
        EXPECT_EQ(f.t.world().find("Pushed" + std::to_string(action)), nullptr);
    }
}

TEST(Props, RotateTurnsByItsStepEveryFrame) {
    TestWorld t;
    SceneObject* o = t.create("Spinner");
    o->addComponent<Rotate>()->y = 3;
    t.step(10, 1.0 / 30.0);
    // Ten frames of 3 degrees; scaled by frame time it would be 1.
    EXPECT_NEAR(eulerFromQuat(o->localRotation()).y, 30.0f, 1e-3f);
}

TEST(AimRig, TurnsFromMouseAxesWithinLimitsAndSlowerWhileZoomed) {
    LevelFixture f;
    f.aim->defaultYawLimit = Vec2{-20, 20};
    f.aim->defaultPitchLimit = Vec2{-10, 10};
    f.start();
    f.t.input().feedAxis("Mouse X", 5);
    f.t.step(2);
    EXPECT_FLOAT_EQ(f.aim->yaw, 10);
    // Five more frames at 5 would reach 35, so the limit holds it at 20.
    f.t.step(5);
    EXPECT_FLOAT_EQ(f.aim->yaw, 20);
    f.t.input().feedAxis("Mouse X", -5);
    f.t.input().feedKey("Mouse1", true);
    f.t.step(2);  // the rifle reads aiming in the same frame order: one frame at full rate
    EXPECT_LT(f.aim->yaw, 20);
    const float before = f.aim->yaw;
    f.t.step();
    EXPECT_NEAR(before - f.aim->yaw, 5 * f.aim->zoomedFactor, 1e-4f);
    f.t.input().feedAxis("Mouse X", 0);
    f.t.input().feedAxis("Mouse Y", 100);
    f.t.step();
    EXPECT_FLOAT_EQ(f.aim->pitch, -10);
}

TEST(AimRig, TurnTowardsPointsTheRigAtTheTarget) {
    LevelFixture f;
    f.start();
    const Vec3 goal = f.target(1)->position();
    const Vec2 turn = f.aim->turnTowards(goal);
    const Vec2 axes = f.aim->axisFor(turn);
    f.t.input().feedAxis("Mouse X", axes.x);
    f.t.input().feedAxis("Mouse Y", axes.y);
    // One step only, as the axes stay fed and another would turn past the goal.
    f.t.step();
    const Vec3 dir = glm::normalize(goal - f.aim->object().position());
    EXPECT_GT(glm::dot(f.aim->object().forward(), dir), 0.9999f);
}

}  // namespace
