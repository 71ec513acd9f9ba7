#include <gtest/gtest.h>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/BoxShape.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct AvoidanceCase {
    const char* name;
    bool atCreation;    // obstacleAvoidance when the agents join the crowd
    bool whileWalking;  // and from the first frame on
    bool expectAvoid;
    friend std::ostream& operator<<(std::ostream& os, const AvoidanceCase& c) { return os << c.name; }
};

class NavAvoidance : public ::testing::TestWithParam<AvoidanceCase> {};

// Two agents walk head-on along the same line. With avoidance they steer off
// the line and pass; without it they keep to the line (the crowd still keeps
// bodies from overlapping, so they end up pressing on each other).
TEST_P(NavAvoidance, HeadOnAgentsPassAccordingToTheirAvoidanceFlag) {
    const AvoidanceCase& c = GetParam();
    TestWorld t;
    SceneObject* floor = t.create("Floor");
    floor->setPosition(Vec3(0, -0.5f, 0));
    floor->addComponent<BoxShape>()->size = Vec3(40, 1, 40);
    floor->addComponent<NavMeshSource>();
    NavAgent* agents[2];
    for (int i = 0; i < 2; ++i) {
        SceneObject* o = t.create(i == 0 ? "West" : "East");
        o->setPosition(Vec3(i == 0 ? -8 : 8, 0, 0));
        auto* a = o->addComponent<NavAgent>();
        a->obstacleAvoidance = c.atCreation;
        agents[i] = a;
    }
    for (NavAgent* a : agents) {
        a->obstacleAvoidance = c.whileWalking;
        ASSERT_TRUE(a->setDestination(Vec3(-a->object().position().x, 0, 0)));
    }
    float offLine = 0;
    for (int f = 0; f < 60 * 8; ++f) {
        t.step(1);
        for (NavAgent* a : agents) offLine = std::max(offLine, std::abs(a->object().position().z));
    }
    if (c.expectAvoid) {
        EXPECT_GT(offLine, 0.3f);
        for (NavAgent* a : agents) EXPECT_LT(a->remainingDistance(), 0.5f) << a->object().name() << " arrives";
    } else {
        EXPECT_LT(offLine, 0.05f);
    }
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

INSTANTIATE_TEST_SUITE_P(Cases, NavAvoidance,
                         ::testing::Values(AvoidanceCase{"On", true, true, true},
                                           AvoidanceCase{"OffFromTheStart", false, false, false},
                                           AvoidanceCase{"SwitchedOffAfterJoining", true, false, false},
                                           AvoidanceCase{"SwitchedOnAfterJoining", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
