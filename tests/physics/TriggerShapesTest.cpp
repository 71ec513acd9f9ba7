// Trigger pairs of spheres and boxes are decided by shape, without contact points:
// the same answer as contact points would give, at the edge of touching.
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct ShapeCase {
    const char* name;
    bool sphereTrigger;     // the trigger is a sphere of radius 1, else a 2 m box
    bool sphereVisitor;     // the kinematic visitor is a sphere of radius 0.5, else a 1 m box
    Vec3 at;                // where the visitor stands
    Vec3 euler;             // the visitor's rotation, degrees
    Vec3 triggerEuler;
    bool touches;
};

class TriggerShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TriggerShapes, EnterOnlyWhenTheShapesTouch) {
    const ShapeCase& c = GetParam();
    TestWorld t;
    SceneObject* zone = t.create("Zone");
    zone->setEuler(c.triggerEuler);
    if (c.sphereTrigger) {
        auto* s = zone->addComponent<SphereShape>();
        s->setRadius(1);
        s->setTrigger(true);
    } else {
        auto* b = zone->addComponent<BoxShape>();
        b->size = Vec3(2);
        b->setTrigger(true);
    }
    auto* seen = zone->addComponent<ContactRecorder>();
    SceneObject* visitor = t.create("Visitor");
    visitor->setPosition(c.at);
    visitor->setEuler(c.euler);
    if (c.sphereVisitor)
        visitor->addComponent<SphereShape>()->setRadius(0.5f);
    else
        visitor->addComponent<BoxShape>()->size = Vec3(1);
    visitor->addComponent<RigidBody>()->isKinematic = true;
    t.step(3, kStep);
    EXPECT_EQ(seen->str(), c.touches ? "enter:Visitor stay*" : "");
    // Moved away by its node: it leaves.
    visitor->setPosition(c.at + Vec3(0, 10, 0));
    t.step(2, kStep);
    EXPECT_EQ(seen->str(), c.touches ? "enter:Visitor stay* exit:Visitor" : "");
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

const Vec3 kNone(0);

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerShapes,
    ::testing::Values(
        ShapeCase{"SpheresOverlapping", true, true, Vec3(1.4f, 0, 0), kNone, kNone, true},
        ShapeCase{"SpheresApart", true, true, Vec3(1.6f, 0, 0), kNone, kNone, false},
        ShapeCase{"SphereInsideBox", false, true, Vec3(0.2f, 0.3f, 0), kNone, kNone, true},
        ShapeCase{"SphereNearBoxFace", false, true, Vec3(1.45f, 0, 0), kNone, kNone, true},
        ShapeCase{"SphereBeyondBoxFace", false, true, Vec3(1.55f, 0, 0), kNone, kNone, false},
        // Off the corner: within reach of a sharp corner, but box corners are rounded by the
        // shape's margin (4 cm).
        ShapeCase{"SphereOffBoxCorner", false, true, Vec3(1.35f, 1.35f, 0), kNone, kNone, false},
        ShapeCase{"SphereAtBoxCorner", false, true, Vec3(1.3f, 1.3f, 0), kNone, kNone, true},
        ShapeCase{"SphereByTurnedBoxCorner", false, true, Vec3(1.8f, 0, 0), kNone, Vec3(0, 45, 0), true},
        ShapeCase{"BoxesFaceToFace", false, false, Vec3(1.45f, 0, 0), kNone, kNone, true},
        ShapeCase{"BoxesApart", false, false, Vec3(1.55f, 0, 0), kNone, kNone, false},
        // Both turned: the face axes all overlap, only an edge-crossing axis separates them.
        ShapeCase{"TurnedBoxesEdgeToEdgeApart", false, false, Vec3(0, 0, 2.3f), Vec3(0, 45, 0), Vec3(45, 0, 0), false},
        ShapeCase{"TurnedBoxesEdgeToEdgeTouching", false, false, Vec3(0, 0, 1.9f), Vec3(0, 45, 0), Vec3(45, 0, 0), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
