// Our navigation layer beside a raw DetourCrowd on the same mesh and agents, in the same run.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/jobs/JobPool.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshBuild.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"
#include "BenchTempPath.h"

using namespace quorvel;

namespace {

// Appends the box with centre c and half extents h as 12 triangles, two per face. Bits 0, 1 and 2
// of a corner's index pick the positive x, y and z side, so corner 5 is (+x, -y, +z). Each row of
// kFaces winds so that its normal points outwards: the top, {2, 6, 7, 3}, gives +y. Keep that
// winding when changing a row.
void boxTriangles(std::vector<Vec3>& out, Vec3 c, Vec3 h) {
    Vec3 p[8];
    for (int i = 0; i < 8; ++i) p[i] = c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) out.insert(out.end(), {p[f[0]], p[f[1]], p[f[2]], p[f[0]], p[f[2]], p[f[3]]});
}

// A 200 m x 200 m ground with 100 boxes of 2-6 m standing on it.
const NavGeometry& geometry() {
    // Built once from a fixed seed, so all the benchmarks share the same boxes. The ground's top
    // lies at y = 0 (centre -0.5, half height 0.5) and the boxes reach from 0 to 2. Centres stay
    // within 90 m, so even a half width of 3 ends at 93, inside the ground's 100.
    static const NavGeometry g = [] {
        NavGeometry out;
        std::vector<Vec3> tris;
        boxTriangles(tris, Vec3(0, -0.5f, 0), Vec3(100, 0.5f, 100));
        out.add(tris, true);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> xz(-90, 90), size(1, 3);
        for (int i = 0; i < 100; ++i) {
            tris.clear();
            boxTriangles(tris, Vec3(xz(rng), 1, xz(rng)), Vec3(size(rng), 1, size(rng)));
            out.add(tris, false);
        }
        return out;
    }();
    return g;
}

const std::vector<unsigned char>& meshData() {
    static const std::vector<unsigned char> data = [] {
        std::string error;
        return *bakeNavMesh(geometry(), NavBuildSettings{}, error);
    }();
    return data;
}

void BM_NavBake(benchmark::State& state) {
    Log::get().setStderr(false);
    for (auto _ : state) {
        World world;
        auto r = NavWorld::of(world).build(geometry());
        benchmark::DoNotOptimize(r.polygons);
    }
}

// Times a build that finds its result on disk. The first build, outside the timed loop, fills the
// directory; one that does not report fromCache would be timing a bake. The library may call this
// function several times while choosing an iteration count, so each call fills and removes the
// directory itself.
void BM_NavCachedLoad(benchmark::State& state) {
    Log::get().setStderr(false);
    const auto dir = quorvel::bench::benchTempPath("quorvel-nav-bench");
    {
        World world;
        NavWorld::of(world).build(geometry(), {}, dir.string());
    }
    for (auto _ : state) {
        World world;
        auto r = NavWorld::of(world).build(geometry(), {}, dir.string());
        if (!r.fromCache) state.SkipWithError("cache missed");
    }
    std::filesystem::remove_all(dir);
}

// Start points and destinations on the mesh, the same for both sides.
struct Plan {
    std::vector<Vec3> starts;
    std::vector<std::vector<Vec3>> targets;  // per round
};

// Seeding with the agent count makes the raw run and ours draw the same sequence for equal counts.
// Starts are drawn before the four rounds of targets, from one generator, so changing the order
// changes the points.
Plan plan(dtNavMeshQuery& q, int agents) {
    Plan p;
    std::mt19937 rng(static_cast<unsigned>(agents));
    std::uniform_real_distribution<float> xz(-95, 95);
    dtQueryFilter filter;
    const float ext[3] = {2, 4, 2};
    auto onMesh = [&]() {
        // A point with no polygon within 2 m sideways and 4 m up or down leaves ref at 0 and is
        // drawn again. A hit returns the nearest point on the mesh, not the drawn one.
        for (;;) {
            const float at[3] = {xz(rng), 0, xz(rng)};
            dtPolyRef ref = 0;
            float n[3];
            q.findNearestPoly(at, ext, &filter, &ref, n);
            if (ref) return Vec3(n[0], n[1], n[2]);
        }
    };
    for (int i = 0; i < agents; ++i) p.starts.push_back(onMesh());
    for (int r = 0; r < 4; ++r) {
        p.targets.emplace_back();
        for (int i = 0; i < agents; ++i) p.targets.back().push_back(onMesh());
    }
    return p;
}

// DT_TILE_FREE_DATA makes the mesh own the buffer and release it with Detour's allocator, so the
// bytes are copied into dtAlloc memory instead of being lent from the static vector. The caller
// frees the mesh.
dtNavMesh* loadMesh() {
    auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(meshData().size()), DT_ALLOC_PERM));
    std::memcpy(buf, meshData().data(), meshData().size());
    dtNavMesh* mesh = dtAllocNavMesh();
    mesh->init(buf, static_cast<int>(meshData().size()), DT_TILE_FREE_DATA);
    return mesh;
}

// At 60 updates per simulated second a round lasts 4 seconds.
constexpr int kRound = 240;  // updates before everyone gets a new destination
constexpr float kDt = 1.0f / 60;

void BM_Crowd_Raw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Query and crowd keep pointers to the mesh, so it is declared first and destroyed last.
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(loadMesh(), dtFreeNavMesh);
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    query->init(mesh.get(), 4096);
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(n, 2.0f, mesh.get());
    const Plan p = plan(*query, n);
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = 6;
    params.pathOptimizationRange = 15;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    params.separationWeight = 2;
    // A fresh crowd fills its slots in order, so agent i gets index i, which retarget relies on.
    // Passing &s.x treats a Vec3 as three consecutive floats.
    for (const Vec3& s : p.starts) crowd->addAgent(&s.x, &params);
    const float* ext = crowd->getQueryHalfExtents();
    auto retarget = [&](int round) {
        for (int i = 0; i < n; ++i) {
            const Vec3& t = p.targets[static_cast<std::size_t>(round % 4)][static_cast<std::size_t>(i)];
            dtPolyRef ref = 0;
            float near[3];
            query->findNearestPoly(&t.x, ext, crowd->getFilter(0), &ref, near);
            crowd->requestMoveTarget(i, ref, near);
        }
    };
    long tick = 0;
    for (auto _ : state) {
        // The first update already retargets, and the four target sets repeat: tick 240 uses set
        // 1, tick 960 set 0 again.
        if (tick % kRound == 0) retarget(static_cast<int>(tick / kRound));
        ++tick;
        crowd->update(kDt, nullptr);
    }
    // Agents times iterations over elapsed time, inverted, is the time per agent update: 500
    // agents in 1 ms come to 2 us each.
    state.counters["us/agent"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

// Ours with its default settings per agent type and regions; the second argument is the
// number of threads the regions are updated on.
void BM_Crowd_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Log::get().setStderr(false);
    // Declared before the World so that the pool outlives the navigation system using it.
    JobPool jobs(static_cast<int>(state.range(1)));
    World world;
    NavWorld& nav = NavWorld::of(world);
    nav.setJobs(jobs);
    nav.build(geometry());
    const Plan p = plan(*nav.query(), n);
    std::vector<NavAgent*> agents;
    for (const Vec3& s : p.starts) {
        SceneObject* o = world.createObject("Agent");
        o->setPosition(s);
        agents.push_back(o->addComponent<NavAgent>());
    }
    long tick = 0;
    for (auto _ : state) {
        if (tick % kRound == 0)
            for (int i = 0; i < n; ++i)
                agents[static_cast<std::size_t>(i)]->setDestination(
                    p.targets[static_cast<std::size_t>((tick / kRound) % 4)][static_cast<std::size_t>(i)]);
        ++tick;
        nav.update(kDt);
    }
    state.counters["us/agent"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavCachedLoad)->Unit(benchmark::kMillisecond);
// The raw crowd with the library's wide defaults (6 m neighbourhood, 7 x 2 x 5 avoidance samples).
BENCHMARK(BM_Crowd_Raw)->ArgName("agents")->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMicrosecond);
// Real time is needed because the default CPU time covers the main thread only and would miss work
// done on pool threads.
BENCHMARK(BM_Crowd_Ours)->ArgNames({"agents", "threads"})->ArgsProduct({{100, 250, 500, 1000, 2000}, {1, 4}})
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
