/*
 * Checks ray, line, sphere and overlap queries: which shape is found, in what order, and what
 * happens with unusable input. The fixture lines shapes up along +Z so that the first hit's name
 * tells which filters applied. Queries run without stepping the world first, so they must take in
 * new, moved or disabled shapes by themselves. The last test uses an empty world of its own to
 * cover shapes with bad sizes.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Along +Z from the origin: a trigger at 3, a box at 5 (layer 0), a box at 10 (layer 8),
// a box at 15 on the ignore-raycast layer, a sphere at 20.
class Queries : public ::testing::Test {
protected:
    void SetUp() override {
        box(t, "Trigger", Vec3(0, 0, 3), Vec3(1), true);
        box(t, "Near", Vec3(0, 0, 5));
        box(t, "Far", Vec3(0, 0, 10))->setLayer(8);
        box(t, "Hidden", Vec3(0, 0, 15))->setLayer(kIgnoreRaycastLayer);
        SceneObject* s = t.create("Ball");
        s->setPosition(Vec3(0, 0, 20));
        s->addComponent<SphereShape>()->setRadius(1);
    }
    // The defaults are the usual query: triggers ignored, no length limit, and a mask that skips
    // the ignore-raycast layer.
    std::string first(Vec3 origin, std::uint32_t mask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore, float dist = kInfinity) {
        auto hit = physics(t).raycast(origin, Vec3(0, 0, 1), dist, mask, triggers);
        return hit ? hit->object->name() : "none";
    }
    TestWorld t;
};

TEST_F(Queries, ClosestRayHonoursLayersTriggersAndStartInside) {
    // Near's front face is at z = 4.5, so a length of 4.4 just misses it. A ray that starts inside
    // a shape does not hit that shape, which is why the one from z = 5 goes on to Far.
    struct Case {
        Vec3 origin;
        std::uint32_t mask;
        QueryTriggers triggers;
        float distance;
        const char* expected;
    } cases[] = {
        {Vec3(0), kDefaultRaycastLayers, QueryTriggers::Ignore, kInfinity, "Near"},
        {Vec3(0), kDefaultRaycastLayers, QueryTriggers::Collide, kInfinity, "Trigger"},
        {Vec3(0), 1u << 8, QueryTriggers::Ignore, kInfinity, "Far"},
        {Vec3(0), 1u << kIgnoreRaycastLayer, QueryTriggers::Ignore, kInfinity, "Hidden"},
        {Vec3(0), 0, QueryTriggers::Collide, kInfinity, "none"},
        {Vec3(0), kDefaultRaycastLayers, QueryTriggers::Ignore, 4.4f, "none"},   // stops short of Near
        {Vec3(0, 0, 5), kDefaultRaycastLayers, QueryTriggers::Ignore, kInfinity, "Far"},  // starts inside Near
        {Vec3(0, 0, 12), kDefaultRaycastLayers, QueryTriggers::Ignore, kInfinity, "Ball"},  // skips Hidden
        {Vec3(0, 0, 20), kAllLayers, QueryTriggers::Collide, kInfinity, "none"},  // inside Ball, nothing beyond
    };
    for (const Case& c : cases)
        EXPECT_EQ(first(c.origin, c.mask, c.triggers, c.distance), c.expected)
            << "from z=" << c.origin.z << " mask " << c.mask;
}

TEST_F(Queries, HitCarriesPointNormalDistanceAndShape) {
    // The direction has length 2, yet the distance must come out as 4.5 and not 2.25, so it is
    // measured in world units.
    auto hit = physics(t).raycast(Vec3(0, 0, 0), Vec3(0, 0, 2));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 0.01f);
    EXPECT_NEAR(hit->point.z, 4.5f, 0.01f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_EQ(hit->collider.get(), t.world().find("Near")->getComponent<BoxShape>());
    // Near has no rigid body, so only the collider is filled in.
    EXPECT_EQ(hit->rigidbody.get(), nullptr);
}

TEST_F(Queries, AllHitsComeNearestFirst) {
    // All layers and triggers are let in, so each of the five shapes must appear, ordered by
    // distance.
    auto hits = physics(t).raycastAll(Vec3(0), Vec3(0, 0, 1), kInfinity, kAllLayers, QueryTriggers::Collide);
    std::string names;
    for (auto& h : hits) names += h.object->name() + " ";
    EXPECT_EQ(names, "Trigger Near Far Hidden Ball ");
}

TEST_F(Queries, LineSphereAndOverlap) {
    // The line passes through the trigger between 2.5 and 3.5 and ends before Near at 4.5, so it
    // finds nothing because triggers are ignored by default.
    EXPECT_FALSE(physics(t).linecast(Vec3(0), Vec3(0, 0, 4)));
    auto line = physics(t).linecast(Vec3(0), Vec3(0, 0, 30), 1u << 8);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->object->name(), "Far");

    // A ray beside the boxes misses; a fat sphere along it hits Near.
    EXPECT_EQ(first(Vec3(1.2f, 0, 0)), "none");
    auto fat = physics(t).sphereCast(Vec3(1.2f, 0, 0), 0.8f, Vec3(0, 0, 1));
    ASSERT_TRUE(fat);
    // The edge is 0.7 to the side of the sphere's path, and the sphere's radius is 0.8. Contact
    // comes sqrt(0.64 - 0.49) = 0.39 before z = 4.5, at a distance of about 4.11.
    EXPECT_EQ(fat->object->name(), "Near");
    // It first touches the box's edge at x = 0.5.
    EXPECT_NEAR(fat->distance, 4.5f - std::sqrt(0.8f * 0.8f - 0.7f * 0.7f), 0.05f);
    // Starting inside Near, the sphere does not report it.
    auto inside = physics(t).sphereCast(Vec3(0, 0, 5), 0.2f, Vec3(0, 0, 1));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->object->name(), "Far");

    auto names = [&](std::vector<Shape*> cs) {
        std::string s;
        for (Shape* c : cs) s += c->object().name() + " ";
        return s;
    };
    EXPECT_EQ(names(physics(t).overlapSphere(Vec3(0, 0, 4), 1.2f)), "Near ");
    // Only the length is compared, so the test does not depend on the order in which overlaps are
    // returned.
    EXPECT_EQ(names(physics(t).overlapSphere(Vec3(0, 0, 4), 1.2f, kAllLayers, QueryTriggers::Collide)).size(),
              std::string("Trigger Near ").size());
    // The sphere covers z from 7 to 8, in the gap between Near, ending at 5.5, and Far, starting
    // at 9.5.
    EXPECT_EQ(names(physics(t).overlapSphere(Vec3(0, 0, 7.5f), 0.5f)), "");
}

// No step is made between the changes and the queries. With Near and Far out of the way the ray
// reaches Ball, since Hidden is masked out by default.
TEST_F(Queries, MovedNodesAreSeenAtOnce) {
    t.world().find("Near")->setPosition(Vec3(5, 0, 5));
    EXPECT_EQ(first(Vec3(0)), "Far");
    t.world().find("Near")->setActive(false);
    t.world().find("Far")->getComponent<BoxShape>()->setEnabled(false);
    EXPECT_EQ(first(Vec3(0)), "Ball");
}

// Six calls each have one fault: a zero direction, a NaN origin, a negative length, a zero
// direction for all hits, a zero radius and a negative radius. Each must log one line and return
// an empty result.
TEST_F(Queries, BadArgumentsGiveOneErrorLineAndNoHit) {
    const float nan = std::nanf("");
    EXPECT_FALSE(physics(t).raycast(Vec3(0), Vec3(0)));
    EXPECT_FALSE(physics(t).raycast(Vec3(nan, 0, 0), Vec3(0, 0, 1)));
    EXPECT_FALSE(physics(t).raycast(Vec3(0), Vec3(0, 0, 1), -1));
    EXPECT_TRUE(physics(t).raycastAll(Vec3(0), Vec3(0)).empty());
    EXPECT_FALSE(physics(t).sphereCast(Vec3(0), 0, Vec3(0, 0, 1)));
    EXPECT_TRUE(physics(t).overlapSphere(Vec3(0), -1).empty());
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 6u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: PhysicsWorld.raycast: direction (0, 0, 0) is zero or not finite; no query");
}

TEST(Shapes, BadSizesAreLeftOutWithOneError) {
    TestWorld t;
    // The functions set the size after adding the component, so the check has to wait until sync()
    // and see the final values.
    struct Case {
        const char* name;
        std::function<void(SceneObject*)> add;
        const char* error;
    } cases[] = {
        {"ZeroBox", [](SceneObject* o) { o->addComponent<BoxShape>()->size = Vec3(0, 1, 1); },
         "error: BoxShape on 'ZeroBox': size (0, 1, 1) at scale (1, 1, 1) must be positive and finite; "
         "collider left out of the physics world"},
        {"NegativeSphere", [](SceneObject* o) { o->addComponent<SphereShape>()->radius = -2; },
         "error: SphereShape on 'NegativeSphere': radius -2 at scale (1, 1, 1) must be positive and finite; "
         "collider left out of the physics world"},
        {"FlatScale", [](SceneObject* o) {
             // The default size is fine here; the zero scale on y is what makes the box flat.
             o->setLocalScale(Vec3(1, 0, 1));
             o->addComponent<BoxShape>();
         },
         "error: BoxShape on 'FlatScale': size (1, 1, 1) at scale (1, 0, 1) must be positive and finite; "
         "collider left out of the physics world"},
    };
    for (const Case& c : cases) {
        // Earlier bad shapes remain in the world while the log is emptied, so finding exactly one
        // line also shows that they do not report again.
        t.log().clear();
        c.add(t.create(c.name));
        physics(t).sync();
        EXPECT_EQ(t.log().linesStartingWith("error: "), std::vector<std::string>{c.error});
    }
    EXPECT_EQ(physics(t).bodyCount(), 0u);
    // Stepping a world that holds only rejected shapes must still run through.
    t.step(3, kStep);
}

}  // namespace
