// Heightfield terrain (collider, navigation, drawn mesh), water with its volume,
// the sphere draw and what the state dump shows of movers and bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Heightfield.h"
#include "platform/physics/Water.h"
#include "platform/scene/StateDump.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A 40 m x 40 m grid of 2 m cells, origin at (-20, 0, -20): flat at 0 for x < 0, a ramp
// rising 0.5 m per metre beyond, which stops at 6 m.
Heightfield* hill(TestWorld& t) {
    SceneObject* o = t.create("Terrain");
    o->setPosition(Vec3(-20, 0, -20));
    auto* drawer = o->addComponent<MeshDrawer>();
    (void)drawer;
    auto* h = o->addComponent<Heightfield>();
    // 21 points a side enclose 20 cells of 2 m, which makes the 40 m.
    const int n = 21;
    std::vector<float> heights;
    // Rows run along x, so point (x, z) is at index z * 21 + x. Column 13 lies at world x = 13 * 2
    // - 20 = 6 and is 3 m high; from column 16 (x = 12) on, the clamp holds 6.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) heights.push_back(std::clamp((x * 2.0f - 20.0f) * 0.5f, 0.0f, 6.0f));
    // The height range that the mesh's u coordinate is spread over: 0 m gives 0, 3 m gives 0.5 and
    // 6 m gives 1.
    h->rampLow = 0, h->rampHigh = 6;
    h->setHeights(n, n, 2, heights);
    // Offers the terrain to the navigation bake, which the bake test relies on.
    o->addComponent<NavMeshSource>();
    return h;
}

TEST(Terrain, CollidesWhereItsSurfaceIsForRaysBallsAndMovers) {
    TestWorld t;
    Heightfield* h = hill(t);
    // One sample on the flat, two on the ramp and one on the plateau, with heights 0, 1.5, 3.5 and
    // 6. Grid columns lie at even x, so 3, 7 and 15 fall between points and need interpolation.
    for (float x : {-10.0f, 3.0f, 7.0f, 15.0f}) {
        const auto expected = h->heightAt(x, 1.3f);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(*expected, std::clamp(x * 0.5f, 0.0f, 6.0f), 1e-4) << x;
        // No step runs first, so the ray has to find the collider without one.
        auto hit = PhysicsWorld::of(t.world()).raycast(Vec3(x, 20, 1.3f), Vec3(0, -1, 0), 50);
        ASSERT_TRUE(hit) << x;
        EXPECT_NEAR(hit->point.y, *expected, 1e-3) << x;
    }
    EXPECT_FALSE(h->heightAt(25, 0)) << "off the grid";
    RigidBody* rb = ball(t, "Ball", Vec3(9, 10, 0), 0.5f, true);
    // Keeps the ball from rolling down the ramp, so it settles above x = 9, where the surface is
    // 4.5 m high.
    rb->freezePositionX = rb->freezePositionZ = true;
    t.step(200, kStep);
    // The ball touches the slope along its normal, not straight below its centre, so the centre is
    // radius / cos(slope) above the surface: 0.5 / 0.894 = 0.56, which gives about 5.06.
    EXPECT_NEAR(rb->object().position().y, 4.5f + 0.5f / std::cos(std::atan(0.5f)), 0.05f);
}

TEST(Terrain, IsBakedIntoTheNavigationMesh) {
    TestWorld t;
    Heightfield* h = hill(t);
    NavWorld& nav = NavWorld::of(t.world());
    ASSERT_TRUE(nav.bake(t.world()).ok);
    // The ramp is 3 m high at x = 6, so this point is 2 m above it and within the radius of 3,
    // while the one at y = 20 is 17 m above.
    auto onRamp = nav.samplePosition(Vec3(6, 5, 0), 3);
    ASSERT_TRUE(onRamp);
    // Compared at the returned x and z, since the nearest point on a slope is not straight below
    // the query.
    EXPECT_NEAR(onRamp->y, *h->heightAt(onRamp->x, onRamp->z), 0.6f) << "within the bake's voxel error";
    EXPECT_FALSE(nav.samplePosition(Vec3(6, 20, 0), 3)) << "nothing within the radius";
    // Runs from the flat to the plateau, so a path exists only if the bake joins both to the ramp.
    ASSERT_TRUE(nav.pathLength(Vec3(-15, 0, 0), Vec3(16, 6, 0)));
}

TEST(Terrain, DrawnMeshFollowsTheGridAndIsTexturedByHeightAndSlope) {
    TestWorld t;
    Heightfield* h = hill(t);
    const Mesh& m = h->object().getComponent<MeshDrawer>()->meshData();
    // One vertex per grid point, shared by the cells around it; each of the 400 cells adds two
    // triangles, or six indices.
    ASSERT_EQ(m.positions.size(), 21u * 21u);
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    EXPECT_EQ(m.indices.size(), 20u * 20u * 6u);
    const auto uvAt = [&](int x, int z) { return m.uvs[static_cast<std::size_t>(z * 21 + x)]; };
    EXPECT_NEAR(uvAt(2, 5).x, 0, 1e-5) << "low ground";
    EXPECT_NEAR(uvAt(2, 5).y, 0, 1e-5) << "flat";
    EXPECT_NEAR(uvAt(13, 5).x, 0.5f, 1e-5) << "half way up the ramp";
    // v is the slope angle as a share of 90 degrees: 26.6 / 90 is about 0.295.
    EXPECT_NEAR(uvAt(13, 5).y, std::atan(0.5f) / glm::half_pi<float>(), 1e-4) << "a 26.6 degree slope";
    EXPECT_NEAR(uvAt(20, 5).x, 1, 1e-5);
    // Every triangle faces up, as the collider's do.
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // The y of the cross product is positive only for a triangle wound to face up; being
        // strict, the check also rejects triangles of zero area.
        ASSERT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << i / 3;
    }
}

TEST(Water, HasAnUnderWaterVolumeAndAnAnimatedSurface) {
    TestWorld t;
    box(t, "LakeBed", Vec3(0, 1, 0), Vec3(60, 1, 60));
    SceneObject* lake = t.create("Lake");
    lake->setPosition(Vec3(0, 8.5f, 0));
    auto* drawer = lake->addComponent<MeshDrawer>();
    drawer->setSharedMaterial(0, std::make_shared<Material>());
    auto* water = lake->addComponent<Water>();
    water->depth = 6;
    water->aboveSurface = 1;
    water->size = Vec2(30, 20);
    // Applies the fields just set, since the volume is examined before any step.
    water->refresh();
    ASSERT_TRUE(water->volume());
    EXPECT_EQ(water->volume()->object().tag(), "underWater");
    // The surface is at 8.5, so this point and the next are 0.5 and 1.3 m under it. The third is
    // 1.5 m over it, beyond the 1 m of aboveSurface, and the last is past the half width of 15.
    EXPECT_TRUE(water->contains(Vec3(3, 8, 2)));
    EXPECT_TRUE(water->contains(Vec3(3, 7.2f, 2)));
    EXPECT_FALSE(water->contains(Vec3(3, 10, 2)));
    EXPECT_FALSE(water->contains(Vec3(16, 8, 2)));
    // A swimmer walking in gets the trigger's enter.
    SceneObject* swimmer = t.create("Swimmer");
    swimmer->setPosition(Vec3(-25, 2, 0));
    auto* mover = swimmer->addComponent<CharacterMover>();
    mover->center = Vec3(0, 1, 0);
    mover->refresh();
    // Added while the swimmer is still 10 m outside the volume's edge at x = -15, so the crossing
    // happens with the recorder listening.
    auto* rec = water->volume()->object().addComponent<ContactRecorder>();
    for (int i = 0; i < 60; ++i) {
        // Sixty moves of 0.2 m take the swimmer from x = -25 to -13, through that edge; the small
        // downward part lets it sink towards the lake bed.
        mover->move(Vec3(0.2f, -0.05f, 0));
        t.step(1, kStep);
    }
    EXPECT_NE(rec->str().find("enter:Swimmer"), std::string::npos) << rec->str();
    // The surface: a grid over the size, and a wave clock the shader reads.
    EXPECT_EQ(drawer->meshData().positions.size(), 33u * 33u);
    EXPECT_NEAR(drawer->meshData().bounds.size().x, 30, 1e-4);
    // Should the value be missing, both reads return -1 and the difference of 0 fails the check
    // below.
    const float wave = drawer->drawnMaterial(0)->getFloat("_WaveTime", -1);
    t.step(10, kStep);
    // Ten steps of 0.02 s advance the clock by 0.2.
    EXPECT_NEAR(drawer->drawnMaterial(0)->getFloat("_WaveTime", -1) - wave, 0.2f, 1e-3);
    // A curved lake draws its shared material (the one the curved world bends), no wave clock.
    auto curved = std::make_shared<Material>();
    curved->shader = "Curved";
    auto* pond = t.create("Pond")->addComponent<MeshDrawer>();
    pond->setSharedMaterial(0, curved);
    pond->object().addComponent<Water>();
    t.step(3, kStep);
    // Compares addresses: the drawer must use the very material it was given, not a copy, and
    // Water must not have written its clock into it.
    EXPECT_EQ(pond->drawnMaterial(0), curved.get());
    EXPECT_FALSE(curved->hasFloat("_WaveTime"));
}

TEST(RandomSphere, PointsAreInsideAndUniformOverTheBall) {
    Random::seed(1);
    int inner = 0, positiveX = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = Random::insideSphere(10);
        ASSERT_LE(glm::length(p), 10.0f + 1e-4f);
        // Volume grows with the cube of the radius, so half the radius holds 0.5³ = 0.125 of the
        // points. Drawing the radius itself uniformly would put half of them here.
        inner += glm::length(p) <= 5.0f;  // an eighth of the volume
        positiveX += p.x > 0;
    }
    // The tolerances are over four standard deviations for 20000 points (about 0.0023 here and
    // 0.0035 below), so a uniform draw fits easily and a skewed one does not.
    EXPECT_NEAR(inner / double(n), 0.125, 0.01);
    EXPECT_NEAR(positiveX / double(n), 0.5, 0.015);
    Random::seed(1);
    const Vec3 first = Random::insideSphere(10);
    Random::seed(1);
    EXPECT_EQ(Random::insideSphere(10), first) << "the seed replays it";
}

TEST(StateDump, ShowsTheMoversGroundingAndVelocityAndABodysVelocity) {
    TestWorld t;
    box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject* hero = t.create("Hero");
    auto* mover = hero->addComponent<CharacterMover>();
    mover->center = Vec3(0, 1, 0);
    mover->refresh();
    RigidBody* rb = ball(t, "Ball", Vec3(0, 5, 3), 0.25f, true);
    t.step(1, kStep);
    // Presses slightly down as well as sideways, so that the move meets the ground and can set
    // isGrounded.
    mover->move(Vec3(0.1f, -0.01f, 0));
    t.step(5, kStep);
    const Json dump = dumpState(t.world());
    Json moverFields, bodyFields;
    for (const Json& o : dump["objects"])
        for (const Json& c : o["components"]) {
            if (c["type"] == "CharacterMover") moverFields = c["fields"];
            if (c["type"] == "RigidBody") bodyFields = c["fields"];
        }
    EXPECT_EQ(moverFields["isGrounded"], true) << moverFields.dump();
    ASSERT_TRUE(moverFields["velocity"].is_array()) << moverFields.dump();
    EXPECT_NEAR(bodyFields["velocity"][1].get<float>(), rb->velocity().y, 1e-5) << bodyFields.dump();
    // Six steps, 0.12 s of falling at 9.8 m/s², give about -1.2 m/s, so this rules out a dump and
    // a body that agree only because both are zero.
    EXPECT_LT(bodyFields["velocity"][1].get<float>(), -0.5f);
}

}  // namespace
