/*
 * Tests navigation from baking the mesh to agents walking on it. Box colliders marked as sources
 * are baked into a mesh, which is then queried directly or walked by agents whose positions are
 * written back to their scene objects. The fixture only places geometry: tests that query the mesh
 * bake it themselves, while those that add an agent rely on the mesh being made when it is needed.
 * The cache tests build a new world for each bake, so only the files in a temporary folder carry
 * over from one to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr double kFrame = 1.0 / 30;

SceneObject* block(TestWorld& t, const char* name, Vec3 pos, Vec3 size, bool walkable) {
    SceneObject* o = t.create(name);
    o->setPosition(pos);
    o->addComponent<BoxShape>()->size = size;
    o->addComponent<NavMeshSource>()->walkable = walkable;
    return o;
}

// A 40 m square floor (top at y = 0) with a wall across the middle from z = -10 to 10.
class Nav : public ::testing::Test {
protected:
    void SetUp() override {
        block(t, "Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), true);
        // The wall is 20 m long on a 40 m floor, which leaves a gap of 10 m at each end to walk
        // through.
        block(t, "Wall", Vec3(0, 1, 0), Vec3(1, 2, 20), false);
    }
    NavWorld& nav() { return NavWorld::of(t.world()); }
    NavAgent* agent(const char* name, Vec3 at) {
        SceneObject* o = t.create(name);
        // The position must be set before the component is added, because adding the agent places
        // it on the mesh at once and reports an error if there is none nearby.
        o->setPosition(at);
        return o->addComponent<NavAgent>();
    }
    TestWorld t;
};

TEST_F(Nav, AgentsWalkAroundTheWallAndStopAtTheirStoppingDistance) {
    const float stops[] = {0, 1, 3};
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 3; ++i) {
        const float z = -4.0f + 4.0f * static_cast<float>(i);
        NavAgent* a = agent("Walker", Vec3(-8, 0, z));
        a->stoppingDistance = stops[i];
        // Start and goal are straight across from each other at z = -4, 0 and 4, all behind the
        // wall, so no agent can reach its goal in a straight line.
        ASSERT_TRUE(a->setDestination(Vec3(8, 0, z)));
        agents.push_back(a);
    }
    // Setting a destination only queues the search; the path is found in a later step.
    EXPECT_TRUE(agents[0]->pathPending());
    bool crossedWall = false;
    // 750 frames of 1/30 s, or 25 s of walking.
    for (int f = 0; f < 30 * 25; ++f) {
        t.step(1, kFrame);
        for (NavAgent* a : agents) {
            const Vec3 p = a->object().position();
            if (std::abs(p.x) < 0.5f && std::abs(p.z) < 10) crossedWall = true;
        }
    }
    EXPECT_FALSE(crossedWall);
    for (int i = 0; i < 3; ++i) {
        NavAgent* a = agents[static_cast<std::size_t>(i)];
        // Measured across the floor: the mesh lies a cell height or so above the collider top.
        const Vec3 p = a->object().position();
        const float left = glm::distance(Vec2(p.x, p.z), Vec2(8, -4.0f + 4.0f * static_cast<float>(i)));
        EXPECT_NEAR(p.y, 0, 0.3f);
        // With a stopping distance of 0 the agent is still expected to halt a little short, so
        // 0.05 stands in for it in the comparison.
        EXPECT_NEAR(left, std::max(stops[i], 0.05f), 0.35f) << "stopping distance " << stops[i];
        EXPECT_FALSE(a->pathPending());
        EXPECT_TRUE(a->hasPath());
        EXPECT_NEAR(a->remainingDistance(), left, 0.1f);
        // Exactly zero: an agent that has arrived must stand still and not jitter around its goal.
        EXPECT_EQ(a->velocity(), Vec3(0));
    }
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST_F(Nav, PathGoesAroundTheWall) {
    nav().bake(t.world());
    // The straight line is 16 m but runs into the wall. Going round an end at z = 10 or -10 takes
    // at least 2 * sqrt(64 + 100), about 25.6 m.
    auto len = nav().pathLength(Vec3(-8, 0, 0), Vec3(8, 0, 0));
    ASSERT_TRUE(len);
    // At least the two legs past the wall's end.
    EXPECT_GT(*len, 2 * std::sqrt(8.0f * 8.0f + 10.0f * 10.0f));
}

TEST_F(Nav, StopResumeWarpAndReset) {
    // z = 12 lies beyond the wall's end at z = 10, so the way is straight and progress can be read
    // from x alone.
    NavAgent* a = agent("Walker", Vec3(-8, 0, 12));
    ASSERT_TRUE(a->setDestination(Vec3(8, 0, 12)));
    t.step(30, kFrame);
    const Vec3 mid = a->object().position();
    EXPECT_GT(mid.x, -6.0f);
    a->setStopped(true);
    t.step(10, kFrame);
    // Exact equality, since a stopped agent may not drift at all. Its path is kept, so it goes on
    // after being resumed without a new destination.
    EXPECT_EQ(a->object().position(), mid);
    EXPECT_TRUE(a->hasPath());
    a->setStopped(false);
    t.step(30, kFrame);
    EXPECT_GT(a->object().position().x, mid.x + 0.5f);

    // Warping keeps the destination: from (5, -15) to (8, 12) is about 27 m, so more than 20 m
    // must remain after the next step.
    EXPECT_TRUE(a->warp(Vec3(5, 0, -15)));
    EXPECT_NEAR(a->object().position().x, 5, 0.01f);
    t.step(1, kFrame);
    EXPECT_GT(a->remainingDistance(), 20.0f);  // still heading for the old destination

    a->resetPath();
    const Vec3 here = a->object().position();
    t.step(10, kFrame);
    EXPECT_LT(glm::distance(a->object().position(), here), 0.01f);
    EXPECT_FALSE(a->hasPath());
}

TEST_F(Nav, ObjectMovedByCodeMovesTheAgent) {
    NavAgent* a = agent("Walker", Vec3(-8, 0, 12));
    t.step(1, kFrame);
    // Positions flow both ways: the agent normally moves its object, but a position set from
    // outside must win. Otherwise the next step would pull the object back to x = -8.
    a->object().setPosition(Vec3(6, 0, -12));
    t.step(1, kFrame);
    EXPECT_NEAR(a->object().position().x, 6, 0.05f);
    EXPECT_NEAR(a->object().position().z, -12, 0.05f);
}

TEST_F(Nav, BadPlacementsAndDestinationsGiveOneErrorEach) {
    NavAgent* off = agent("Floating", Vec3(0, 30, 0));
    EXPECT_FALSE(off->isOnNavMesh());
    EXPECT_FALSE(off->setDestination(Vec3(8, 0, 0)));
    NavAgent* a = agent("Walker", Vec3(-8, 0, 0));
    EXPECT_FALSE(a->setDestination(Vec3(100, 0, 100)));
    EXPECT_FALSE(a->warp(Vec3(0, -40, 0)));
    EXPECT_FALSE(a->hasPath());
    const auto errors = t.log().linesStartingWith("error: ");
    // One error for each refused call, in order: placing Floating, its setDestination, Walker's
    // setDestination and Walker's warp.
    ASSERT_EQ(errors.size(), 4u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: NavAgent on 'Floating': position (0, 30, 0) is not on the navigation mesh; "
                         "agent not placed");
    EXPECT_EQ(errors[2], "error: NavAgent.setDestination on 'Walker': destination (100, 0, 100) is not on the "
                         "navigation mesh");
    t.step(5, kFrame);  // the world goes on
}

TEST_F(Nav, StalledFrameDoesNotThrowAgentsFar) {
    NavAgent* a = agent("Walker", Vec3(-8, 0, 12));
    a->setDestination(Vec3(8, 0, 12));
    t.step(1, kFrame);
    const Vec3 before = a->object().position();
    // Time in one update is capped, so the agent may cover at most its speed times kMaxCrowdStep,
    // not five seconds of walking. The small extra allows for rounding.
    nav().update(5.0f);  // a five-second stall
    EXPECT_LE(glm::distance(a->object().position(), before), a->speed * NavWorld::kMaxCrowdStep + 1e-3f);
}

TEST_F(Nav, SampleAndRandomPoints) {
    nav().bake(t.world());
    // The query point is 3 m above the floor, so a search distance of 5 reaches the mesh and a
    // distance of 1 does not.
    auto p = nav().samplePosition(Vec3(5, 3, 5), 5);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, 0, 0.3f);
    EXPECT_NEAR(p->x, 5, 0.01f);
    EXPECT_FALSE(nav().samplePosition(Vec3(5, 3, 5), 1));
    EXPECT_FALSE(nav().samplePosition(Vec3(0, 1, 0), 0.4f));  // inside the wall
    for (int i = 0; i < 20; ++i) {
        auto r = nav().randomPointInRadius(Vec3(-10, 0, -10), 4);
        ASSERT_TRUE(r);
        // The radius is measured flat, because the mesh lies slightly above the floor. Each point
        // must also be on the mesh itself, as the next check confirms.
        EXPECT_LE(glm::distance(Vec2(r->x, r->z), Vec2(-10, -10)), 4.0f);
        ASSERT_TRUE(nav().samplePosition(*r, 0.3f));
    }
}

TEST(NavCache, SecondBakeLoadsTheCachedMeshAndChangesInvalidateIt) {
    TempDir dir;
    const auto bakeOnce = [&](float wallZ) {
        TestWorld t;
        block(t, "Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), true);
        block(t, "Wall", Vec3(0, 1, wallZ), Vec3(1, 2, 20), false);
        return NavWorld::of(t.world()).bake(t.world(), {}, dir.path().string());
    };
    const auto first = bakeOnce(0);
    ASSERT_TRUE(first.ok);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(std::filesystem::exists(first.cacheFile));
    const auto second = bakeOnce(0);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.polygons, first.polygons);
    const auto moved = bakeOnce(3);
    EXPECT_FALSE(moved.fromCache);
    // The file name depends on the baked geometry, so the moved wall gets a cache file of its own
    // and the first one stays as it was.
    EXPECT_NE(moved.cacheFile, first.cacheFile);
    // A damaged cache file is baked again, not trusted.
    {
        // Opened for reading and writing together, so the file keeps its contents and only the
        // byte at offset 200 is replaced.
        std::fstream f(first.cacheFile, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.put('\x7f');
    }
    const auto repaired = bakeOnce(0);
    EXPECT_TRUE(repaired.ok);
    EXPECT_FALSE(repaired.fromCache);
    // The bake after the damage also wrote a good file again, so this one can load from the cache.
    EXPECT_TRUE(bakeOnce(0).fromCache);
}

TEST(NavCache, NothingToBakeIsAnError) {
    TestWorld t;
    EXPECT_FALSE(NavWorld::of(t.world()).bake(t.world()).ok);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u);
    SceneObject* o = t.create("Lost");
    o->addComponent<NavAgent>();
    // Adding an agent needs a mesh, and with no sources there is none, so this adds a second error
    // to the one from the failed bake.
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 2u);
}

}  // namespace

namespace {
TEST(NavCache, SceneActivationBakesOnceWithTheCacheBesideTheSceneFile) {
    TempDir dir;
    const std::string sceneFile = dir.file("Village.json");
    const auto load = [&] {
        TestWorld t;
        // As the scene loader does: build everything staged, announce, then activate
        // (the agent comes first in the file, before the floor's source has run onEnable).
        ObjectBatch batch;
        SceneObject* o = t.world().createObject("Walker", nullptr, &batch);
        o->setPosition(Vec3(-8, 0, 12));
        NavAgent* a = o->addComponent<NavAgent>();
        SceneObject* floor = t.world().createObject("Floor", nullptr, &batch);
        floor->setPosition(Vec3(0, -0.5f, 0));
        floor->addComponent<BoxShape>()->size = Vec3(40, 1, 40);
        floor->addComponent<NavMeshSource>();
        t.world().announceSceneActivation(sceneFile);
        t.world().commit(batch);
        // The agent was created before the floor, yet it must be on the mesh as soon as the batch
        // is committed. The bake therefore has to see all staged sources before the first agent is
        // placed.
        EXPECT_TRUE(a->isOnNavMesh());
        EXPECT_TRUE(a->setDestination(Vec3(8, 0, 12)));
        t.step(2, kFrame);
        EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
    };
    load();
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
    // Only the cache file is in the folder, since the scene's path is announced but no scene file
    // is written. A second file would mean that the scene was baked twice under different names.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("navmesh-", 0), 0u);
    const auto written = std::filesystem::last_write_time(dir.path() / files[0]);
    load();  // the second load reads the cache and writes nothing
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / files[0]), written);
}
}  // namespace
