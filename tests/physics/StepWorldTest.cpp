// Our dynamics world must step exactly like the library's: a pile with no sweeping bodies
// (the shortcut) and one with fast bodies that sweep (the library's own pass).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "LibraryBodies.h"
#include "platform/physics/StepWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

template <class World>
struct Pile : LibraryBodies {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};

    explicit Pile(bool sweeping) {
        world.setGravity(btVector3(0, -9.81f, 0));
        add(world, std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)), 0, btVector3(0, -0.5f, 0));
        add(world, std::make_unique<btBoxShape>(btVector3(0.05f, 3, 3)), 0, btVector3(8, 3, 0));  // a thin wall
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        for (int i = 0; i < 30; ++i)
            add(world, std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1,
                btVector3(1.2f * (i % 4) + jitter(rng), 1 + 1.1f * (i / 4), jitter(rng)),
                btQuaternion(jitter(rng), jitter(rng), jitter(rng)));
        // Small fast balls towards the wall: a step carries them past it unless they sweep.
        for (int i = 0; i < 3; ++i) {
            btRigidBody* b = add(world, std::make_unique<btSphereShape>(0.05f), 0.1f, btVector3(4, 1 + i, 0));
            b->setLinearVelocity(btVector3(80, 0, 0));
            if (sweeping) {
                b->setCcdMotionThreshold(0.01f);
                b->setCcdSweptSphereRadius(0.04f);
            }
        }
    }
    ~Pile() { removeFrom(world); }
};

TEST(StepWorld, StepsLikeTheLibraryWithAndWithoutSweepingBodies) {
    for (const bool sweeping : {false, true}) {
        Pile<btDiscreteDynamicsWorld> theirs(sweeping);
        Pile<StepWorld> ours(sweeping);
        for (int step = 0; step < 150; ++step) {
            theirs.world.stepSimulation(0.02f, 0);
            ours.world.stepSimulation(0.02f, 0);
        }
        for (std::size_t i = 0; i < theirs.bodies.size(); ++i) {
            const btRigidBody& t = *theirs.bodies[i];
            const btRigidBody& o = *ours.bodies[i];
            const bool same = sameMotion(t, o) && t.getHitFraction() == o.getHitFraction();
            EXPECT_TRUE(same) << (sweeping ? "sweeping" : "plain") << ": body " << i << " differs";
        }
        // The pile fell, and the balls passed the wall only when they did not sweep.
        EXPECT_LT(theirs.bodies[20]->getWorldTransform().getOrigin().y(), 5.0f);
        for (std::size_t i = theirs.bodies.size() - 3; i < theirs.bodies.size(); ++i)
            EXPECT_EQ(ours.bodies[i]->getWorldTransform().getOrigin().x() > 8, !sweeping) << "ball " << i;
    }
}

}  // namespace
