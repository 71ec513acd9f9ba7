// Our physics layer beside raw Bullet on the same scenes, in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"

using namespace quorvel;

namespace {

// The one scene that both the raw and the component worlds are filled from, so that they answer
// the same rays.
struct Placement {
    std::vector<Vec3> boxes, spheres;
    std::vector<std::pair<Vec3, Vec3>> rays;  // origin, unit direction
};

// 200 boxes and 50 spheres scattered over 200 m x 200 m; 200 m rays between them.
const Placement& placement() {
    static const Placement p = [] {
        Placement out;
        // The fixed seed gives the same scene and rays in each run.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> xz(-100, 100), y(0, 10), dir(-1, 1);
        for (int i = 0; i < 200; ++i) out.boxes.emplace_back(xz(rng), y(rng), xz(rng));
        for (int i = 0; i < 50; ++i) out.spheres.emplace_back(xz(rng), y(rng), xz(rng));
        // A power of two, because the benchmarks wrap their ray index with & 1023. Another count
        // needs another way to wrap.
        for (int i = 0; i < 1024; ++i) {
            // Flattens the rays so that they stay near the 10 m layer that holds the objects. A
            // draw of (0.6, 0.8, 0) climbs about 13 m over 200 m instead of 160 m.
            Vec3 d(dir(rng), dir(rng) * 0.05f, dir(rng));
            out.rays.emplace_back(Vec3(xz(rng), y(rng), xz(rng)), glm::normalize(d));
        }
        return out;
    }();
    return p;
}

struct RawWorld {
    // The world is declared after the four parts it points to, so it is destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Bodies and shapes are declared after the world and so die before it. Taking the bodies out
    // first keeps the world from reaching freed bodies in its own destructor.
    ~RawWorld() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // Takes over the shape and keeps both it and the body until the RawWorld ends. The returned
    // pointer stays valid as more are added, because the vectors hold pointers and not the bodies
    // themselves. A mass of 0 makes a static body, which needs no inertia.
    btRigidBody* add(std::unique_ptr<btCollisionShape> shape, const Vec3& at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        // There is no motion state to supply a position, so the start transform is set here.
        info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get());
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
};

void BM_RayClosest_Raw(benchmark::State& state) {
    const bool optimized = state.range(0) != 0;
    RawWorld raw;
    // Half extents of 0.5 make 1 m cubes. buildRayWorld leaves its shapes at their default sizes,
    // so the comparison holds only while those defaults match these numbers.
    for (const Vec3& b : placement().boxes) raw.add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), b, 0);
    for (const Vec3& s : placement().spheres) raw.add(std::make_unique<btSphereShape>(0.5f), s, 0);
    raw.world.updateAabbs();
    // Argument 1 reworks the broadphase tree before the rays, so the pair shows how much of a
    // ray's cost lies in the shape of the tree.
    if (optimized) raw.broadphase.optimize();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = placement().rays[i++ & 1023];
        // Bullet wants two end points where our raycast takes a direction and a length. The
        // direction has unit length, so the factor is the 200 m reach.
        const btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * 200;
        // Made anew for each ray because it remembers the closest hit so far, which would cut the
        // next ray short.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        raw.world.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    // The share should agree between the ray benchmarks. If it differs, their scenes or rays no
    // longer match and the times cannot be compared.
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The same boxes and spheres as components of scene objects.
PhysicsWorld& buildRayWorld(World& world) {
    for (const Vec3& b : placement().boxes) {
        SceneObject* o = world.createObject("Box");
        o->setPosition(b);
        o->addComponent<BoxShape>();
    }
    for (const Vec3& s : placement().spheres) {
        SceneObject* o = world.createObject("Ball");
        o->setPosition(s);
        o->addComponent<SphereShape>();
    }
    PhysicsWorld& physics = PhysicsWorld::of(world);
    // Brings the new objects into the physics without a step, so the rays have something to hit
    // and nothing has moved.
    physics.sync();
    return physics;
}

void BM_RayClosest_Ours(benchmark::State& state) {
    Log::get().setStderr(false);
    World world;
    PhysicsWorld& physics = buildRayWorld(world);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // Takes the rays in the same order as the raw version.
        const auto& [o, d] = placement().rays[i++ & 1023];
        auto hit = physics.raycast(o, d, 200);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// 200 boxes resting on a ground box, 10 x 20 grid, 1.5 m apart; settled for 2 s first.
// Awake: every body is woken before each step (as in a scene that keeps getting pushed).
void BM_Step200_Raw(benchmark::State& state) {
    // With 0 the settled boxes are left to Bullet's sleeping, so the two arguments compare a
    // resting scene with a busy one.
    const bool awake = state.range(0) != 0;
    RawWorld raw;
    raw.world.setGravity(btVector3(0, -9.81f, 0));
    // The top of the ground is at y = 0 and the boxes start with their centres at 0.5, so they
    // begin in contact and do not fall.
    raw.add(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)), Vec3(0, -0.5f, 0), 0);
    std::vector<btRigidBody*> boxes;
    // Box 37 is in column 7 of row 3, at x = 3.5 and z = -10.5. Cubes of 1 m at 1.5 m spacing
    // leave 0.5 m between them, so each touches only the ground.
    for (int i = 0; i < 200; ++i)
        boxes.push_back(raw.add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)),
                                Vec3(static_cast<float>(i % 10) * 1.5f - 7, 0.5f, static_cast<float>(i / 10) * 1.5f - 15),
                                1));
    // With 0 as the substep limit Bullet advances by exactly the time given in one step, so each
    // call is one step here and in the timed loop.
    for (int i = 0; i < 100; ++i) raw.world.stepSimulation(0.02f, 0);
    for (auto _ : state) {
        if (awake)
            for (btRigidBody* b : boxes) b->activate(true);
        raw.world.stepSimulation(0.02f, 0);
    }
}

void BM_Step200_Ours(benchmark::State& state) {
    const bool awake = state.range(0) != 0;
    Log::get().setStderr(false);
    World world;
    SceneObject* ground = world.createObject("Ground");
    ground->setPosition(Vec3(0, -0.5f, 0));
    // The size is the full extent, where the raw ground is given the half extents (50, 0.5, 50):
    // both are the same box.
    ground->addComponent<BoxShape>()->size = Vec3(100, 1, 100);
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = world.createObject("Box");
        o->setPosition(Vec3(static_cast<float>(i % 10) * 1.5f - 7, 0.5f, static_cast<float>(i / 10) * 1.5f - 15));
        o->addComponent<BoxShape>();
        boxes.push_back(o->addComponent<RigidBody>());
    }
    PhysicsWorld& physics = PhysicsWorld::of(world);
    // The same 100 steps of 0.02 s as the raw side, so the timing starts from an equally settled
    // scene.
    for (int i = 0; i < 100; ++i) physics.physicsStep(world, 0.02);
    for (auto _ : state) {
        if (awake)
            for (RigidBody* b : boxes) b->wakeUp();
        physics.physicsStep(world, 0.02);
    }
}

}  // namespace

BENCHMARK(BM_RayClosest_Raw)->Arg(0)->Arg(1)->ArgName("optimizedTree");
BENCHMARK(BM_RayClosest_Ours);
BENCHMARK(BM_Step200_Raw)->Arg(0)->Arg(1)->ArgName("awake")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step200_Ours)->Arg(0)->Arg(1)->ArgName("awake")->Unit(benchmark::kMicrosecond);
namespace {
// Raw Bullet calls on the world our layer built: separates the tree from our call's overhead.
void BM_RayClosest_RawCallOnOurWorld(benchmark::State& state) {
    Log::get().setStderr(false);
    World world;
    PhysicsWorld& physics = buildRayWorld(world);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [o, d] = placement().rays[i++ & 1023];
        const btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * 200;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // Goes past our raycast straight to the Bullet world beneath it. The difference from
        // BM_RayClosest_Ours is the cost of our call, and the difference from BM_RayClosest_Raw
        // that of how the world was filled.
        physics.collisionWorld().rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
}
BENCHMARK(BM_RayClosest_RawCallOnOurWorld);
BENCHMARK_MAIN();
