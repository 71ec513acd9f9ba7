/*
 * Tests the navigation crowd when its floor is cut into square regions that worker threads can
 * step. A helper world sends hundreds of agents to seeded random points, and two such worlds with
 * different thread counts must end in exactly the same positions. Other tests let two agents meet
 * on a region edge, offer settings that are out of range, and check that the job pool runs each
 * item once. The helper's order matters: geometry first, then the bake and the region size, and
 * only then the agents.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/jobs/JobPool.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The position is the box's centre, so a floor 1 m thick at y = -0.5 has its top at y = 0. A box
// that is not walkable still goes into the bake, as an obstacle.
void block(TestWorld& t, Vec3 pos, Vec3 size, bool walkable) {
    SceneObject* o = t.create(walkable ? "Floor" : "Block");
    o->setPosition(pos);
    o->addComponent<BoxShape>()->size = size;
    o->addComponent<NavMeshSource>()->walkable = walkable;
}

// A 60 m floor with a few blocks, cut into 15 m regions, and 320 agents (enough for the
// regions to be run on the workers) walking to random points and on to new ones: every
// step crosses region edges many times.
struct Crowd {
    TestWorld t;
    std::vector<NavAgent*> agents;
    // Each crowd has its own generator with the same seed, so two crowds draw the same points as
    // long as their agents arrive in the same frames. One small difference in movement shifts all
    // later draws and soon shows in the positions.
    std::mt19937 rng{7};
    int regionMoves = 0;
    std::size_t mostGhosts = 0;

    // Stays 2 m inside the edge of the floor. C++ leaves the order of the two draws open, so
    // points may differ between compilers, but not between two crowds in one build.
    Vec3 point() { return Vec3(std::uniform_real_distribution<float>(-28, 28)(rng), 0,
                               std::uniform_real_distribution<float>(-28, 28)(rng)); }

    Crowd(JobPool& jobs, float regionSize) {
        block(t, Vec3(0, -0.5f, 0), Vec3(60, 1, 60), true);
        for (int i = 0; i < 6; ++i) block(t, Vec3(-20.0f + 8.0f * static_cast<float>(i), 1, 3), Vec3(3, 2, 3), false);
        NavWorld& nav = NavWorld::of(t.world());
        nav.setJobs(jobs);
        nav.bake(t.world());
        nav.setCrowdRegionSize(regionSize);
        for (int i = 0; i < 320; ++i) {
            SceneObject* o = t.create("Agent");
            o->setPosition(point());
            agents.push_back(o->addComponent<NavAgent>());
        }
    }
    std::vector<Vec3> run(int frames) {
        std::vector<int> regions(agents.size(), -1);
        for (int f = 0; f < frames; ++f) {
            // Everyone gets a goal in the first frame, and later a new one when less than 0.5 m is
            // left, so the crowd keeps moving for the whole run.
            for (NavAgent* a : agents)
                if (f == 0 || a->remainingDistance() < 0.5f) a->setDestination(point());
            t.step(1);
            // Keeps the highest count over all frames, because the last frame alone might have no
            // agent near an edge.
            mostGhosts = std::max(mostGhosts, NavWorld::of(t.world()).crowd()->ghostCount());
        }
        std::vector<Vec3> at;
        for (NavAgent* a : agents) at.push_back(a->object().position());
        return at;
    }
};

TEST(NavCrowdRegions, SameResultWhateverTheThreadCount) {
    JobPool one(1), four(4);
    Crowd a(one, 15), b(four, 15);
    // 60 m of floor in 15 m regions gives 4 x 4 = 16.
    EXPECT_EQ(NavWorld::of(a.t.world()).crowd()->regionCount(), 16);
    const std::vector<Vec3> pa = a.run(300), pb = b.run(300);
    ASSERT_EQ(pa.size(), pb.size());
    // Exact equality on purpose: the number of threads may not change even the last bit of a
    // position.
    for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]) << "agent " << i;
    EXPECT_GT(a.mostGhosts, 0u) << "agents near region edges are mirrored next door";
    EXPECT_EQ(NavWorld::of(a.t.world()).agentCount(), 320u);
    EXPECT_TRUE(a.t.log().linesStartingWith("error: ").empty()) << a.t.log().joined();
}

// Two agents walk head-on along a line that crosses a region edge at x = 0 (with one
// region for comparison): on both sides of the edge they see each other, pass without
// overlapping and arrive, the path carried across.
TEST(NavCrowdRegions, AgentsAvoidEachOtherAcrossARegionEdge) {
    for (float regionSize : {0.0f, 20.0f}) {
        SCOPED_TRACE(regionSize);
        TestWorld t;
        block(t, Vec3(0, -0.5f, 0), Vec3(40, 1, 40), true);
        NavWorld& nav = NavWorld::of(t.world());
        nav.bake(t.world());
        nav.setCrowdRegionSize(regionSize);
        // Size 0 means one undivided region; 20 m regions on a 40 m floor give 2 x 2 = 4.
        EXPECT_EQ(nav.crowd()->regionCount(), regionSize > 0 ? 4 : 1);
        NavAgent* agents[2];
        for (int i = 0; i < 2; ++i) {
            SceneObject* o = t.create(i == 0 ? "West" : "East");
            // Walking along z = 5 keeps the pair clear of the other edge at z = 0, so they cross
            // only the one at x = 0.
            o->setPosition(Vec3(i == 0 ? -8 : 8, 0, 5));
            agents[i] = o->addComponent<NavAgent>();
        }
        for (NavAgent* a : agents) ASSERT_TRUE(a->setDestination(Vec3(-a->object().position().x, 0, 5)));
        float closest = 100, offLine = 0;
        for (int f = 0; f < 60 * 8; ++f) {
            t.step(1);
            closest = std::min(closest, glm::distance(agents[0]->object().position(), agents[1]->object().position()));
            for (NavAgent* a : agents) offLine = std::max(offLine, std::abs(a->object().position().z - 5));
        }
        EXPECT_GT(offLine, 0.3f) << "they steer around each other";
        EXPECT_GT(closest, 0.9f) << "bodies of radius 0.5 do not overlap";
        for (NavAgent* a : agents) EXPECT_LT(a->remainingDistance(), 0.5f) << a->object().name() << " arrives";
        EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
    }
}

TEST(NavCrowdRegions, BadAgentTypesAndRegionSizesAreRefused) {
    TestWorld t;
    block(t, Vec3(0, -0.5f, 0), Vec3(20, 1, 20), true);
    NavWorld& nav = NavWorld::of(t.world());
    nav.setCrowdRegionSize(-1);
    // The refused value leaves the default of 50 in place.
    EXPECT_EQ(nav.crowdRegionSize(), 50.0f);
    nav.setAgentType(8, NavAgentType{});
    SceneObject* o = t.create("Agent");
    auto* a = o->addComponent<NavAgent>();
    a->agentType = 3;
    t.step(1);
    // The type is a plain field, so a bad value is only noticed in the next step, which puts back
    // the last accepted type, 3. Together with the region size of -1 and type 8, that makes the
    // three errors counted below.
    a->agentType = 12;
    t.step(1);
    EXPECT_EQ(a->agentType, 3);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 3u) << t.log().joined();
}

TEST(JobPool, RunsEveryItemOnceForAnyThreadCount) {
    for (int threads : {1, 3, 8}) {
        JobPool pool(threads);
        EXPECT_EQ(pool.threadCount(), threads);
        for (std::size_t count : {0u, 1u, 7u, 100u}) {
            std::vector<int> runs(count, 0);
            // Each item writes only its own element, so plain ints are enough. An item that was
            // skipped or run twice would leave a 0 or a 2 and lower the count of ones.
            pool.runEach(count, [&](std::size_t i) { ++runs[i]; });
            EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<std::ptrdiff_t>(count))
                << threads << " threads, " << count << " items";
        }
    }
    JobPool pool(2);
    // The thread count is changed on a live pool, which must still run all the items afterwards.
    pool.setThreadCount(5);
    std::atomic<int> sum{0};
    pool.runEach(50, [&](std::size_t i) { sum += static_cast<int>(i); });
    EXPECT_EQ(sum.load(), 49 * 50 / 2);
}

}  // namespace
