// Kinematic bodies' velocities, and ragdolls built from a description on a node hierarchy.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Ragdoll.h"
#include "world/RagdollDrift.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A kinematic body is moved by its object's pose, so its velocity has to come from how far the
// pose moved in a step: 0.06 m in 0.02 s is 3 m/s.
TEST(KinematicBody, ReportsTheVelocityOfItsPoseChangePerStep) {
    TestWorld t;
    RigidBody* rb = ball(t, "Platform", Vec3(0, 1, 0));
    rb->isKinematic = true;
    // Gives the body a first pose in the world, which the first translate is then measured
    // against.
    t.step(1, kStep);
    for (int i = 0; i < 5; ++i) {
        rb->object().translate(Vec3(0.06f, 0, -0.02f));  // 3 m/s, -1 m/s
        t.step(1, kStep);
        EXPECT_NEAR(rb->velocity().x, 3, 1e-3);
        EXPECT_NEAR(rb->velocity().z, -1, 1e-3);
    }
    // A step without a translate: the velocity must drop to zero and not keep the last move's
    // value.
    t.step(1, kStep);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 1e-4) << "standing still again";
}

// A chain hanging along -Y: Root (no body) / Pelvis / Spine / Head, plus an arm on the spine.
struct RagdollFixture : ::testing::Test {
    // The offsets are local and add up along +Y: with the root at 2, Spine is at 2.4, Head at 2.9
    // and Arm at 2.7, 0.3 to the side. The ground's top is at 0, so the figure starts in the air.
    void SetUp() override {
        box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
        root = t.create("Body");
        root->setPosition(Vec3(0, 2, 0));
        pelvis = t.create("Pelvis", root);
        spine = t.create("Spine", pelvis);
        spine->setLocalPosition(Vec3(0, 0.4f, 0));
        head = t.create("Head", spine);
        head->setLocalPosition(Vec3(0, 0.5f, 0));
        arm = t.create("Arm", spine);
        arm->setLocalPosition(Vec3(0.3f, 0.3f, 0));
        auto d = std::make_shared<RagdollDescription>();
        d->name = "Test";
        std::string error;
        // Head is listed before Pelvis and Spine, its ancestors, so a build that simply followed
        // the list would fail the parent-first test. Pelvis has no ancestor with a part, so it
        // gets no joint. If parsing fails, the fatal assertion ends SetUp and gtest skips the test
        // body.
        ASSERT_TRUE(d->fromJson(Json::parse(R"({ "parts": [
            { "joint": "Pelvis/Spine/Head", "shape": "sphere", "radius": 0.12, "mass": 3 },
            { "joint": "Pelvis", "shape": "box", "size": [0.3, 0.2, 0.2], "mass": 10 },
            { "joint": "Pelvis/Spine", "shape": "capsule", "radius": 0.1, "height": 0.4, "center": [0, 0.25, 0], "mass": 8,
              "link": { "type": "coneTwist", "twistAxis": [0, 1, 0], "swingSpan1": 30, "swingSpan2": 30, "twistSpan": 10 } },
            { "joint": "Pelvis/Spine/Arm", "shape": "capsule", "radius": 0.05, "height": 0.3, "center": [0.1, 0, 0],
              "link": { "type": "hinge", "axis": [0, 0, 1], "min": -60, "max": 60 } } ] })"),
                                error))
            << error;
        // Adding the component builds nothing yet; that waits for the first frame. Until a test
        // steps the world it can still swap the description, as the missing joint test does.
        ragdoll = root->addComponent<Ragdoll>();
        ragdoll->description.asset = d;
        ragdoll->description.name = "Test";
    }
    TestWorld t;
    SceneObject *root = nullptr, *pelvis = nullptr, *spine = nullptr, *head = nullptr, *arm = nullptr;
    Ragdoll* ragdoll = nullptr;
};

// Four parts give three joints, because the topmost one has nothing to hang from.
TEST_F(RagdollFixture, BuildsBodiesParentFirstAndJointsToTheNearestAncestorPart) {
    t.step(2, kStep);  // built at the first frame's start, in the world at the next step
    ASSERT_TRUE(ragdoll->built());
    ASSERT_EQ(ragdoll->bodies().size(), 4u);
    EXPECT_EQ(&ragdoll->bodies()[0]->object(), pelvis);
    ASSERT_EQ(ragdoll->joints().size(), 3u);
    for (const auto& j : ragdoll->joints()) {
        const SceneObject& n = j->object();
        const SceneObject& to = j->connectedBody->object();
        // Each node above a jointed part here has a part of its own, so the nearest ancestor part
        // is simply the node's parent: Spine goes to Pelvis, Head and Arm both go to Spine.
        EXPECT_EQ(&to, n.parent()) << n.name();
        EXPECT_TRUE(j->active()) << n.name();
    }
    for (const auto& b : ragdoll->bodies()) EXPECT_TRUE(b->isKinematic);
}

TEST_F(RagdollFixture, KinematicPartsFollowTheNodesThenFallAsOneJointedChain) {
    t.step(2, kStep);
    // Animated: the whole figure is carried sideways; the parts move with it and report it.
    for (int i = 0; i < 10; ++i) {
        // Only the root moves, and it has no body. The parts are carried as its descendants, 0.4 m
        // in all over the ten steps.
        root->translate(Vec3(0.04f, 0, 0));  // 2 m/s
        t.step(1, kStep);
    }
    for (const auto& b : ragdoll->bodies()) EXPECT_NEAR(b->velocity().x, 2, 1e-2) << b->object().name();
    // The order matters: anchors are read from the undisturbed pose, then the bodies are released,
    // then the 200 steps (4 s) of falling are measured.
    JointAnchors rest = jointAnchors(*ragdoll);
    ragdoll->setDynamic(true);
    for (const auto& j : ragdoll->joints()) ASSERT_TRUE(j->active());
    const float worst = worstJointDrift(t, *ragdoll, rest, 200);
    EXPECT_LT(worst, 0.05f) << "every joint stays within 5 cm of its anchor on the parent part";
    for (const auto& b : ragdoll->bodies()) {
        EXPECT_FALSE(b->isKinematic);
        const Vec3 p = b->object().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // No part starts below 2, so each has dropped at least 0.8 m. The bound also leaves room
        // for a chain that lands upright, with Head 0.9 above Pelvis.
        EXPECT_LT(p.y, 1.2f) << b->object().name() << " fell";
        EXPECT_GT(p.y, -0.05f) << b->object().name() << " rests on the ground";
    }
    // The pelvis is released at x = 0.4, so passing 0.45 takes motion after the release, which the
    // 2 m/s it had while kinematic provides.
    EXPECT_GT(pelvis->position().x, 0.45f) << "the carried motion goes on into the fall";
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST_F(RagdollFixture, ADescriptionNamingAMissingJointBuildsNothingWithOneLine) {
    // Works on a copy and puts it in place before the first step, so the build sees only the
    // changed description.
    auto d = std::make_shared<RagdollDescription>(*ragdoll->description.asset);
    d->parts[3].joint = "Pelvis/Spine/Tail";
    ragdoll->description.asset = d;
    t.step(1, kStep);
    // The other three parts still name real nodes, yet none of them may get a body: one bad path
    // stops the whole build.
    EXPECT_TRUE(ragdoll->bodies().empty());
    const auto errors = t.log().linesStartingWith("error: ");
    // Exactly one line, so the failure is neither silent nor reported once per part. Being fatal,
    // it also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u) << t.log().joined();
    EXPECT_NE(errors[0].find("Pelvis/Spine/Tail"), std::string::npos) << errors[0];
}

}  // namespace
