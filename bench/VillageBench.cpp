// The village's engine parts beside raw Bullet, in one run:
//   village_movers_100: 100 character movers taking root motion, against the raw
//     convex sweeps the same moves make (counted), in a raw world of the same shapes;
//   ragdoll_10: 10 ten-part ragdolls falling, one step, against raw Bullet stepping
//     the same bodies and joints;
//   characters_50: 50 of the Village's characters animated, per frame: sampling, blending,
//     palettes and posed bounds (budget 1 ms in all).
// The ratios are printed after the table.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VillageWorld.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneBuild.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RigidBody.h"
#include "platform/input/Input.h"
#include "platform/nav/NavWorld.h"
#include "BenchTempPath.h"

using namespace quorvel;

namespace {

// startOf() lays the movers out ten to a row, so 100 of them fill ten rows from z = -27 to z = 27,
// well inside ground that reaches 40 m each way. A larger count adds rows towards that edge.
constexpr int kMovers = 100;
constexpr float kDt = 0.02f;

// 60 boxes scattered over 60 m x 60 m: walls the movers run into now and then.
struct Obstacles {
    // Parallel lists: entry i of both describes one box. Sizes are full extents, which BoxShape
    // takes as they are and the raw world halves. A height of 2 around a centre at y = 1 stands
    // the box on the ground at y = 0.
    std::vector<Vec3> centres, sizes;
};
// Built on the first call and shared from then on, so our world and the raw one read the very same
// boxes.
const Obstacles& obstacles() {
    static const Obstacles o = [] {
        Obstacles out;
        // The fixed seed gives the same layout from run to run, which keeps the number of wall
        // hits, and with it the sweeps per move, comparable.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> xz(-30, 30), size(0.5f, 4);
        for (int i = 0; i < 60; ++i) {
            // The order in which the two draws of one call are made is left to the compiler, so
            // another compiler may swap width and depth. Both worlds still agree, since they read
            // the finished list.
            out.sizes.emplace_back(size(rng), 2, size(rng));
            out.centres.emplace_back(xz(rng), 1, xz(rng));
        }
        return out;
    }();
    return o;
}
// A 10 by 10 grid with 6 m spacing, 2 cm above the ground. For example, mover 37 gets x = 7 * 6 -
// 27 = 15 and z = 3 * 6 - 27 = -9.
Vec3 startOf(int i) { return Vec3(static_cast<float>(i % 10) * 6 - 27, 0.02f, static_cast<float>(i / 10) * 6 - 27); }
// Each mover walks at 1.5 m/s and turns slowly, so it meets walls and slides.
Vec3 stepOf(int i, std::int64_t frame) {
    // The heading in radians: neighbours start 0.7 apart, and each frame adds 0.01, so a full
    // circle takes about 628 frames.
    const float a = static_cast<float>(i) * 0.7f + static_cast<float>(frame) * 0.01f;
    // The step is 1.5 * 0.02 = 0.03 m long whatever the heading. Mover 0 at frame 0 would go (0,
    // 0, 0.03).
    return Vec3(std::sin(a), 0, std::cos(a)) * 1.5f * kDt;
}

// Our side of the mover comparison. The world owns the objects, and `movers` only points into it,
// in index order: the raw side looks up mover i to place its own sweep i.
struct MoverWorld {
    World world;
    std::vector<CharacterMover*> movers;
    MoverWorld() {
        Log::get().setStderr(false);
        SceneObject* ground = world.createObject("Ground");
        ground->setPosition(Vec3(0, -0.5f, 0));
        // A box 1 m thick centred at y = -0.5 has its top at y = 0, the level that the walls and
        // the start positions assume.
        ground->addComponent<BoxShape>()->size = Vec3(80, 1, 80);
        for (std::size_t i = 0; i < obstacles().centres.size(); ++i) {
            SceneObject* o = world.createObject("Wall");
            o->setPosition(obstacles().centres[i]);
            o->addComponent<BoxShape>()->size = obstacles().sizes[i];
        }
        for (int i = 0; i < kMovers; ++i) {
            SceneObject* o = world.createObject("Walker");
            o->setPosition(startOf(i));
            auto* m = o->addComponent<CharacterMover>();
            // The centre and radius must match the raw side, which uses a capsule of radius 0.4
            // lifted by 1 m; otherwise the two sides would sweep different shapes.
            m->center = Vec3(0, 1, 0);
            m->radius = 0.4f;
            m->refresh();
            movers.push_back(m);
        }
        PhysicsWorld::of(world).sync();
        // Five moves without motion let the movers settle first. The benchmark reads its starting
        // sweep count after this constructor, so the sweeps made here are not counted.
        for (int f = 0; f < 5; ++f)
            for (CharacterMover* m : movers) m->takeRootMotion(Vec3(0), kDt);
    }
};

// The same ground, walls and 100 capsules in a plain Bullet collision world; per move the
// sweeps a mover makes (up by the step, along the motion, down by the step and more),
// each skipping the capsule itself, as any raw use must.
struct SkipSelf : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    SkipSelf(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestConvexResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Bullet keeps the collision object in the proxy's m_clientObject. Without this test a
        // sweep starting where the capsule itself stands would report that capsule as its closest
        // hit. The base class still applies the usual group and mask filter.
        return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
    }
};

struct RawSweepWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> capsules;
    std::size_t hits = 0;
    // The collision world stores only pointers, so the shape and object are kept in the two lists;
    // their heap addresses stay the same when the lists grow. The transform is set before the
    // object is added because Bullet computes its bounding box on insertion.
    btCollisionObject* add(std::unique_ptr<btCollisionShape> s, const Vec3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s.get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        world.addCollisionObject(o.get());
        shapes.push_back(std::move(s));
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    RawSweepWorld() {
        // btBoxShape takes half extents, so (40, 0.5, 40) is the same ground as the BoxShape of
        // size (80, 1, 80).
        add(std::make_unique<btBoxShape>(btVector3(40, 0.5f, 40)), Vec3(0, -0.5f, 0));
        for (std::size_t i = 0; i < obstacles().centres.size(); ++i) {
            const Vec3 half = obstacles().sizes[i] * 0.5f;
            add(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)), obstacles().centres[i]);
        }
        // Bullet's capsule height is the distance between the two sphere centres: 1.2 + 2 * 0.4
        // makes a capsule 2 m tall. Raised by 1 m, its lower end is at the mover's feet.
        for (int i = 0; i < kMovers; ++i)
            capsules.push_back(add(std::make_unique<btCapsuleShape>(0.4f, 1.2f), startOf(i) + Vec3(0, 1, 0)));
        // No raw object moves after this point, so refreshing the boxes and rebuilding the
        // broadphase tree once is enough for all later sweeps.
        world.updateAabbs();
        broadphase.optimize();
    }
    // `perMove` sweeps for each mover from where our mover of the same index stands.
    void frame(const MoverWorld& ours, std::int64_t f, int perMove) {
        for (int i = 0; i < kMovers; ++i) {
            btCollisionObject* self = capsules[static_cast<std::size_t>(i)];
            const auto* shape = static_cast<const btConvexShape*>(self->getCollisionShape());
            // The sweep starts at the capsule's centre, 1 m above the mover's feet, matching the
            // centre set in MoverWorld. It is read after our movers have taken this frame's step.
            Vec3 from = ours.movers[static_cast<std::size_t>(i)]->object().position() + Vec3(0, 1, 0);
            // Up, along, down, in that order, repeated when perMove is above 3: a fourth sweep
            // goes up again. With perMove = 1 only the upward sweep is made.
            const Vec3 motions[3] = {Vec3(0, 0.3f, 0), stepOf(i, f), Vec3(0, -0.3f, 0)};
            for (int k = 0; k < perMove; ++k) {
                const Vec3 d = motions[k % 3];
                const btVector3 a(from.x, from.y, from.z), b(from.x + d.x, from.y + d.y, from.z + d.z);
                SkipSelf cb(a, b, self);
                world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), a),
                                      btTransform(btQuaternion::getIdentity(), b), cb);
                hits += cb.hasHit();
                // The next sweep starts where this one stopped. A hit at fraction 0.25 of a 0.03 m
                // step advances 0.0075 m; without a hit the whole motion is taken.
                from += d * (cb.hasHit() ? cb.m_closestHitFraction : 1.0f);
            }
        }
    }
};

// This thread's CPU time: other work on a shared machine does not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Ours and raw in turns, frame by frame, so both see the same machine; the raw side makes
// as many sweeps per move as ours made so far (rounded), from the same positions.
void BM_VillageMovers100(benchmark::State& state) {
    MoverWorld ours;
    RawSweepWorld raw;
    std::int64_t frame = 0;
    std::uint64_t moves = 0, rawSweeps = 0;
    // The sweep counter is static and has already counted the settling moves, so only differences
    // from this value are used.
    const std::uint64_t sweeps0 = CharacterMover::sweepCount();
    double oursTime = 0, rawTime = 0;
    for (auto _ : state) {
        ++frame;
        const double t0 = threadSeconds();
        for (int i = 0; i < kMovers; ++i) ours.movers[static_cast<std::size_t>(i)]->takeRootMotion(stepOf(i, frame), kDt);
        const double t1 = threadSeconds();
        moves += kMovers;
        const double made = static_cast<double>(CharacterMover::sweepCount() - sweeps0);
        // Sweeps still owed to the raw side, per mover, rounded and at least one. If ours made 350
        // in frame 1, 3.5 rounds to 4 and raw makes 400; if ours reaches 700 in frame 2, (700 -
        // 400) / 100 = 3 brings raw to 700. Using running totals keeps the rounding error from
        // adding up.
        const int perMove = std::max(1, static_cast<int>(std::lround((made - static_cast<double>(rawSweeps)) / kMovers)));
        raw.frame(ours, frame, perMove);
        rawSweeps += static_cast<std::uint64_t>(perMove) * kMovers;
        const double t2 = threadSeconds();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    // Using the hit count keeps the compiler from dropping the raw sweeps as work without a
    // result.
    benchmark::DoNotOptimize(raw.hits);
    const double n = static_cast<double>(moves);
    state.counters["sweeps/move"] = static_cast<double>(CharacterMover::sweepCount() - sweeps0) / n;
    state.counters["raw_sweeps/move"] = static_cast<double>(rawSweeps) / n;
    state.counters["ours_us/move"] = 1e6 * oursTime / n;
    state.counters["raw_us/move"] = 1e6 * rawTime / n;
    state.counters["ratio"] = oursTime / rawTime;
}

// ---- ragdolls ----

constexpr int kRagdolls = 10;

// Parsed once and shared by all ragdolls of every iteration, so parsing the text is not repeated
// for each world.
std::shared_ptr<const RagdollDescription> figureDescription() {
    static const auto d = [] {
        auto out = std::make_shared<RagdollDescription>();
        out->name = "Figure";
        std::string error;
        // The `joint` paths must match the object names and nesting that RagdollWorld builds under
        // each root. Only the right leg has a shin, which makes ten parts.
        out->fromJson(Json::parse(R"({ "parts": [
            { "joint": "Pelvis", "shape": "box", "size": [0.34, 0.2, 0.2], "mass": 10 },
            { "joint": "Pelvis/Spine", "shape": "capsule", "radius": 0.13, "height": 0.5, "center": [0, 0.25, 0], "mass": 9,
              "link": { "twistAxis": [0, 1, 0], "swingSpan1": 25, "swingSpan2": 25, "twistSpan": 10 } },
            { "joint": "Pelvis/Spine/Head", "shape": "sphere", "radius": 0.12, "center": [0, 0.12, 0], "mass": 4 },
            { "joint": "Pelvis/Spine/ArmL", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0], "mass": 2 },
            { "joint": "Pelvis/Spine/ArmL/ForearmL", "radius": 0.045, "height": 0.28, "center": [0, -0.14, 0], "mass": 1.5,
              "link": { "type": "hinge", "axis": [1, 0, 0], "min": -120, "max": 0 } },
            { "joint": "Pelvis/Spine/ArmR", "radius": 0.05, "height": 0.3, "center": [0, -0.15, 0], "mass": 2 },
            { "joint": "Pelvis/Spine/ArmR/ForearmR", "radius": 0.045, "height": 0.28, "center": [0, -0.14, 0], "mass": 1.5,
              "link": { "type": "hinge", "axis": [1, 0, 0], "min": -120, "max": 0 } },
            { "joint": "Pelvis/LegL", "radius": 0.07, "height": 0.45, "center": [0, -0.22, 0], "mass": 5 },
            { "joint": "Pelvis/LegR", "radius": 0.07, "height": 0.45, "center": [0, -0.22, 0], "mass": 5 },
            { "joint": "Pelvis/LegR/ShinR", "radius": 0.06, "height": 0.45, "center": [0, -0.22, 0], "mass": 4,
              "link": { "type": "hinge", "axis": [1, 0, 0], "min": 0, "max": 130 } } ] })"),
                      error);
        return out;
    }();
    return d;
}

// Builds the ten figures as plain object trees and lets Ragdoll make bodies and joints from them.
// RawRagdolls then copies the result, so a change to the figure or its pose here reaches both
// sides.
struct RagdollWorld {
    World world;
    std::vector<Ragdoll*> ragdolls;
    RagdollWorld() {
        Log::get().setStderr(false);
        SceneObject* ground = world.createObject("Ground");
        ground->setPosition(Vec3(0, -0.5f, 0));
        ground->addComponent<BoxShape>()->size = Vec3(60, 1, 60);
        for (int r = 0; r < kRagdolls; ++r) {
            SceneObject* root = world.createObject("Figure");
            // Two rows of five, 3 m apart, each figure 0.3 m higher than the one before so that
            // they land at different times. Figure 7 starts at (0, 3.6, 3).
            root->setPosition(Vec3(static_cast<float>(r % 5) * 3 - 6, 1.5f + 0.3f * r, static_cast<float>(r / 5) * 3));
            root->setEuler(Vec3(0, 36.0f * r, 8));
            // Returns the new object so that calls can be nested: the inner call makes the arm and
            // the outer one hangs the forearm on it. Positions are relative to the parent.
            const auto node = [&](const char* name, SceneObject* parent, Vec3 at) {
                SceneObject* o = world.createObject(name, parent);
                o->setLocalPosition(at);
                return o;
            };
            SceneObject* pelvis = node("Pelvis", root, Vec3(0));
            SceneObject* spine = node("Spine", pelvis, Vec3(0, 0.12f, 0));
            node("Head", spine, Vec3(0, 0.55f, 0));
            node("ForearmL", node("ArmL", spine, Vec3(-0.22f, 0.48f, 0)), Vec3(0, -0.32f, 0));
            node("ForearmR", node("ArmR", spine, Vec3(0.22f, 0.48f, 0)), Vec3(0, -0.32f, 0));
            node("LegL", pelvis, Vec3(-0.1f, -0.1f, 0));
            node("ShinR", node("LegR", pelvis, Vec3(0.1f, -0.1f, 0)), Vec3(0, -0.48f, 0));
            auto* ragdoll = root->addComponent<Ragdoll>();
            ragdoll->description.asset = figureDescription();
            ragdoll->description.name = "Figure";
            ragdoll->dynamic = true;
            // The description and the dynamic flag are set before build() is called, and the
            // object tree is complete by then, as the parts name its nodes by path.
            ragdoll->build();
            ragdolls.push_back(ragdoll);
        }
        // RawRagdolls dereferences body() of each part straight after this constructor, so the
        // Bullet bodies must exist by the time it returns.
        PhysicsWorld::of(world).sync();
    }
};

// Steps per timed run: from the drop until most parts have come to rest.
constexpr int kFallSteps = 100;

// The same bodies, shapes, masses and joints, copied into a plain Bullet world.
struct RawRagdolls {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world takes the addresses of the dispatcher, broadphase, solver and configuration, so
    // those are declared before it: members are constructed in declaration order and destroyed in
    // reverse.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    explicit RawRagdolls(RagdollWorld& from) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Mass 0 makes the body static in Bullet. There is no motion state, so its transform is
        // set directly, before the body is added.
        ground = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(ground.get());
        // Maps each of our bodies to its raw copy, so that the joint pass below can find the two
        // copies a joint connects.
        std::map<const RigidBody*, btRigidBody*> copies;
        for (Ragdoll* r : from.ragdolls)
            for (const auto& ref : r->bodies()) {
                btRigidBody* ours = ref->body();
                btVector3 inertia(0, 0, 0);
                ours->getCollisionShape()->calculateLocalInertia(ref->mass, inertia);
                // The copy points to our body's own shape instead of duplicating it, so the
                // RagdollWorld must outlive this object.
                btRigidBody::btRigidBodyConstructionInfo info(ref->mass, nullptr, ours->getCollisionShape(), inertia);
                // The pose is copied as it stands now, so this constructor has to run before our
                // world takes its first step if both are to fall from the same drop.
                info.m_startWorldTransform = ours->getWorldTransform();
                info.m_linearDamping = ours->getLinearDamping();
                info.m_angularDamping = ours->getAngularDamping();
                info.m_friction = ours->getFriction();
                auto b = std::make_unique<btRigidBody>(info);
                world.addRigidBody(b.get());
                copies[ref.get()] = b.get();
                bodies.push_back(std::move(b));
            }
        // A second pass, because a joint needs the copies of both its bodies. A body that was not
        // copied makes at() throw instead of leaving a joint half connected.
        for (Ragdoll* r : from.ragdolls)
            for (const auto& ref : r->joints()) {
                const Joint* j = ref.get();
                btRigidBody* a = copies.at(j->object().getComponent<RigidBody>());
                btRigidBody* b = copies.at(j->connectedBody.get());
                // makeConstraint is the engine's own joint code, given the raw bodies, with the
                // anchor and axis turned from the joint object's local space into world space.
                // Both sides therefore solve constraints built the same way.
                joints.push_back(j->makeConstraint(*a, b, j->object().transformPoint(j->anchor),
                                                   j->object().rotation() * j->localAxis()));
                // The true turns off collisions between the two linked bodies, which overlap or
                // touch near the joint.
                world.addConstraint(joints.back().get(), true);
            }
    }
    // Joints go first because they refer to bodies, then the bodies, then the ground. This runs
    // before the members are destroyed, so the world holds no pointer to them when its own
    // destructor runs.
    ~RawRagdolls() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeRigidBody(ground.get());
    }
};

// Ours and raw in turns, step by step, on the same bodies from the same drop.
void BM_Ragdoll10(benchmark::State& state) {
    double oursTime = 0, rawTime = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<RagdollWorld>();
        // Copied before either side steps; the construction is kept out of the benchmark's timing
        // along with the teardown.
        auto raw = std::make_unique<RawRagdolls>(*ours);
        PhysicsWorld& physics = PhysicsWorld::of(ours->world);
        state.ResumeTiming();
        for (int i = 0; i < kFallSteps; ++i) {
            const double t0 = threadSeconds();
            physics.physicsStep(ours->world, kDt);
            const double t1 = threadSeconds();
            // With 0 substeps Bullet advances by exactly kDt in one step. Its default would use
            // fixed steps of 1/60 s, doing one and carrying over about 0.0033 s, which is a
            // different simulation from ours.
            raw->world.stepSimulation(kDt, 0);
            const double t2 = threadSeconds();
            oursTime += t1 - t0;
            rawTime += t2 - t1;
        }
        steps += kFallSteps;
        state.PauseTiming();
        // The raw side goes first because its bodies use collision shapes owned by our world.
        raw.reset();
        ours.reset();
        state.ResumeTiming();
    }
    state.counters["ours_us/step"] = 1e6 * oursTime / static_cast<double>(steps);
    state.counters["raw_us/step"] = 1e6 * rawTime / static_cast<double>(steps);
    state.counters["ratio"] = oursTime / rawTime;
}

// ---- the Village scene ----

struct Village : bench::VillageWorld {
    // One frame runs before any timing, so what happens only in a scene's first frame is not part
    // of the averages.
    Village() { world.frame(kDt); }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One headless frame of 0.02 s (one physics step), and the physics step, the animation and
// the crowd run again on the same world for their shares.
void BM_VillageFrame(benchmark::State& state) {
    Village v;
    World& w = v.world;
    PhysicsWorld& physics = PhysicsWorld::of(w);
    AnimationSystem& animation = AnimationSystem::of(w);
    // May be null when the world has no such system; the crowd then is not updated and its share
    // stays at 0.
    NavWorld* crowd = w.findSystem<NavWorld>();
    double frame = 0, phys = 0, anim = 0, nav = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.frame(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        // This and the next two calls repeat work on a world that has already done its frame, so
        // the state moves on further than one frame per iteration. The shares are estimates from
        // separate runs, not slices of the frame, and need not add up to 1.
        physics.physicsStep(w, Time::kPhysicsStep);
        const auto t2 = std::chrono::steady_clock::now();
        animation.animate(w, kDt);
        const auto t3 = std::chrono::steady_clock::now();
        if (crowd) crowd->update(kDt);
        const auto t4 = std::chrono::steady_clock::now();
        frame += seconds(t1 - t0), phys += seconds(t2 - t1), anim += seconds(t3 - t2), nav += seconds(t4 - t3);
        ++frames;
    }
    state.counters["frame_us"] = 1e6 * frame / static_cast<double>(frames);
    state.counters["physics_share"] = phys / frame;
    state.counters["animation_share"] = anim / frame;
    state.counters["crowd_share"] = nav / frame;
}

// ---- characters_50: the Village's characters animated ----

constexpr int kCharacters = 50;

// 50 characters as the Village places them (its own entries: model, controller or the
// model's clips), cycling through player, villagers, horse, dog, creature and grazers; only
// their animation parts, so the figure is sampling, blending and the palette alone.
struct Characters : bench::HeadlessWorld {
    // These lists point to components owned by the world. A skin's MeshDrawer may be null, which
    // is why the benchmark tests it before asking for bounds.
    std::vector<AnimationController*> controllers;
    std::vector<Animation*> grazers;
    std::vector<std::pair<SkinnedMesh*, MeshDrawer*>> skins;
    Characters() {
        std::string error;
        const auto village = readAssetJson("scenes/Village.json", error);
        if (!village) std::abort();
        std::vector<Json> kinds;
        std::vector<std::string> seen;
        for (const Json& o : (*village)["objects"]) {
            // The Village draws its models through a shader variant ("model:Player@Curved").
            const std::string model = o.value("model", "");
            // Cuts the variant off: "model:Player@Curved" becomes "model:Player". Without an '@'
            // find returns npos and substr keeps the whole name.
            const std::string file = model.substr(0, model.find('@'));
            static const char* const kModels[] = {"model:Player", "model:Villager1", "model:Villager2", "model:Villager3",
                                                  "model:Villager4", "model:Horse", "model:Dog", "model:Creature",
                                                  "model:Cow", "model:Sheep"};
            if (std::find(std::begin(kModels), std::end(kModels), file) == std::end(kModels) ||
                std::find(seen.begin(), seen.end(), model) != seen.end())
                continue;
            // The full name with its variant is remembered, while the list above is matched
            // without it. The first entry of a model wins; the same model under two variants would
            // be taken twice and trip the count check below.
            seen.push_back(model);
            Json entry = {{"name", o["name"]}, {"model", model}, {"components", Json::array()}};
            for (const Json& c : o.value("components", Json::array()))
                if (c["type"] == "AnimationController" || c["type"] == "Animation") entry["components"].push_back(c);
            kinds.push_back(entry);
        }
        // Ten models are listed, so a different count means the scene no longer holds each exactly
        // once. Stopping here avoids reporting figures for another mix of characters.
        if (kinds.size() != 10) std::abort();
        Json doc = {{"objects", Json::array()}};
        for (int i = 0; i < kCharacters; ++i) {
            // A copy, so the position set next does not touch the shared entry. With ten kinds and
            // 50 characters each kind appears five times; character 23 is kind 3 at (12, 0, 8).
            Json e = kinds[static_cast<std::size_t>(i) % kinds.size()];
            e["position"] = {static_cast<float>(i % 10) * 4.0f, 0, static_cast<float>(i / 10) * 4.0f};
            doc["objects"].push_back(e);
        }
        ObjectBatch batch;
        SceneBuild build(world, batch);
        build.addScene(std::make_shared<const Json>(std::move(doc)), "characters");
        // The largest possible step limit lets the whole build finish in this one call.
        build.step(std::numeric_limits<std::size_t>::max());
        if (!build.errors().empty()) std::abort();
        world.commit(batch);
        for (const auto& o : world.allObjects()) {
            // Only roots are looked at, since getComponentsInChildren below reaches their
            // descendants; visiting children as well would list skins more than once.
            if (!o || o->parent()) continue;
            if (auto* a = o->getComponent<AnimationController>()) controllers.push_back(a);
            else if (auto* g = o->getComponent<Animation>()) grazers.push_back(g);
            for (SkinnedMesh* skin : o->getComponentsInChildren<SkinnedMesh>())
                skins.emplace_back(skin, skin->object().getComponent<MeshDrawer>());
        }
        world.frame(kDt);
    }
    // Walking and standing in turns, so cross-fades come and go as in play.
    void drive(std::int64_t frame) {
        // Switches every 50 frames: 0 to 49 walk, 50 to 99 stand, 100 walks again.
        const bool walking = frame / 50 % 2 == 0;
        for (AnimationController* a : controllers) {
            const AnimationGraph* g = a->controller.get();
            for (const char* name : {"Speed", "movingSpeed"}) {
                // Controllers name their speed parameter differently, so both names are tried. A
                // missing graph or parameter gives -1 and is skipped.
                const int id = g ? g->findParam(name) : -1;
                if (id < 0) continue;
                if (g->params[static_cast<std::size_t>(id)].type == ParamType::Int)
                    a->setInteger(name, walking ? 1 : 0);
                else
                    a->setFloat(name, walking ? 1.5f : 0.0f);
            }
        }
        // The fade is requested only on the frame of the switch: "walk" at frame 0, "eat" at frame
        // 50.
        if (frame % 50 == 0)
            for (Animation* g : grazers) g->crossFade(walking ? "walk" : "eat");
    }
};

// Per frame: every character's clips sampled and blended (the animation step), then each
// skin's palette and posed bounds, as the renderer's gatherer asks for them.
void BM_Characters50(benchmark::State& state) {
    Characters c;
    AnimationSystem& animation = AnimationSystem::of(c.world);
    std::int64_t frame = 0;
    double animTime = 0, paletteTime = 0;
    std::size_t joints = 0;
    for (const auto& [skin, drawer] : c.skins) joints += skin->jointCount();
    for (auto _ : state) {
        // Runs before the first clock reading, so setting parameters and starting fades is not in
        // the reported times. The increment makes the first call see frame 0 and leaves `frame`
        // equal to the number of iterations, which the averages divide by.
        c.drive(frame++);
        const double t0 = threadSeconds();
        animation.animate(c.world, kDt);
        const double t1 = threadSeconds();
        for (const auto& [skin, drawer] : c.skins) {
            benchmark::DoNotOptimize(skin->updatePalette().data());
            if (drawer) benchmark::DoNotOptimize(drawer->bounds());
        }
        const double t2 = threadSeconds();
        animTime += t1 - t0;
        paletteTime += t2 - t1;
    }
    const double n = static_cast<double>(frame);
    state.counters["frame_ms"] = 1e3 * (animTime + paletteTime) / n;
    state.counters["animate_ms"] = 1e3 * animTime / n;
    state.counters["palette_ms"] = 1e3 * paletteTime / n;
    state.counters["characters"] = static_cast<double>(c.controllers.size() + c.grazers.size());
    state.counters["skins"] = static_cast<double>(c.skins.size());
    state.counters["joints"] = static_cast<double>(joints);
}

// The Village's navigation mesh: a bake, and a load of the same mesh from its cache file.
void BM_VillageNavMesh(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    Village v;
    const std::string dir = quorvel::bench::benchTempPath("quorvel-village-bench").string();
    // Clears anything left by an earlier run, so the cached case loads a file that this run wrote.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    NavWorld& nav = NavWorld::of(v.world);
    // Fills the cache before timing starts. The timed call passes the same default settings and
    // folder.
    if (cached) nav.bake(v.world, {}, dir);
    int polygons = 0;
    for (auto _ : state) {
        const auto r = nav.bake(v.world, {}, cached ? dir : std::string());
        // Makes sure the intended case is measured: a bake answered from the cache, or a load that
        // fell back to baking, would give a meaningless ratio.
        if (!r.ok || r.fromCache != cached) std::abort();
        polygons = r.polygons;
    }
    state.counters["polygons"] = polygons;
    // One item per iteration makes items_per_second the inverse of the time per bake or load,
    // which main() turns back into microseconds.
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}

// Keeps the medians of each benchmark's repetitions so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::map<std::string, double>> medians;  // benchmark -> counter -> value
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions (the machine is shared: single runs wander).
        for (const Run& r : runs) {
            // Only the median rows are kept. They exist because the registrations below ask for
            // repetitions; without those, get() finds nothing and no ratio is printed.
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            // Built from function name and arguments alone, giving keys such as
            // "BM_VillageNavMesh/1" without the suffix for repetitions. The lookups in main()
            // depend on this form.
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            for (const auto& [key, counter] : r.counters) medians[name][key] = counter.value;
        }
    }
    // Returns -1 for a benchmark or counter that was not recorded, for example one left out by a
    // command-line filter; the callers treat negative values as absent.
    double get(const std::string& bench, const std::string& counter) const {
        const auto b = medians.find(bench);
        if (b == medians.end()) return -1;
        const auto c = b->second.find(counter);
        return c == b->second.end() ? -1 : c->second;
    }
};

}  // namespace

BENCHMARK(BM_VillageMovers100)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ragdoll10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Characters50)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_VillageFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_VillageNavMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto line = [](const char* name, double a, const char* aWord, double b, const char* bWord, double budget) {
        // Leaves the line out when either side is missing, and keeps a zero from being used as the
        // divisor. The budget is only printed beside the ratio: exceeding it does not change the
        // exit code.
        if (a < 0 || b <= 0) return;
        std::printf("%s: %.3f us %s, %.3f us %s, ratio %.3f (budget %.2f)\n", name, a, aWord, b, bWord, a / b, budget);
    };
    line("village_movers_100 (per move, thread CPU time)", reporter.get("BM_VillageMovers100", "ours_us/move"), "ours",
         reporter.get("BM_VillageMovers100", "raw_us/move"), "raw sweeps", 1.2);
    line("ragdoll_10 (per step, thread CPU time)", reporter.get("BM_Ragdoll10", "ours_us/step"), "ours",
         reporter.get("BM_Ragdoll10", "raw_us/step"), "raw", 1.1);
    const auto perItem = [&](const char* bench) {
        // Turns a rate into microseconds per item: 4 items per second gives 250000. A missing rate
        // arrives as -1 and is passed on as -1.
        const double rate = reporter.get(bench, "items_per_second");
        return rate > 0 ? 1e6 / rate : -1;
    };
    if (const double ms = reporter.get("BM_Characters50", "frame_ms"); ms >= 0)
        std::printf("characters_50 (per frame, thread CPU time): %.3f ms (animation %.3f, palettes and bounds %.3f), "
                    "budget 1 ms\n",
                    ms, reporter.get("BM_Characters50", "animate_ms"), reporter.get("BM_Characters50", "palette_ms"));
    // The cached load is divided by the bake, so the budget of 0.05 means loading should take at
    // most a twentieth of the time of baking.
    line("village navigation mesh", perItem("BM_VillageNavMesh/1"), "cached load", perItem("BM_VillageNavMesh/0"), "bake",
         0.05);
    benchmark::Shutdown();
    return 0;
}
