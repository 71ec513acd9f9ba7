// The solver's rows on four lanes must give Bullet's scalar results bit for bit:
// row by row on random rows, and world by world over whole simulations.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "LibraryBodies.h"
#include "platform/physics/VectorRows.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {


// Access to the library's own scalar rows.
struct LibrarySolver : btSequentialImpulseConstraintSolver {};

// Holds everything a row solve reads or writes by value, so a plain copy gives both solvers the
// same input.
struct RowCase {
    btSolverBody a, b;
    btSolverConstraint c;
};

// The order in which the three draws are evaluated is unspecified, so compilers may assign them to
// different axes. The row test is unaffected, since both solvers work on copies of one case.
btVector3 randomVector(std::mt19937& rng, float range) {
    std::uniform_real_distribution<float> d(-range, range);
    return btVector3(d(rng), d(rng), d(rng));
}

void initBody(btSolverBody& s, btRigidBody* original, std::mt19937& rng, bool unitFactors) {
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.m_originalBody = original;
    s.m_deltaLinearVelocity = randomVector(rng, 3);
    s.m_deltaAngularVelocity = randomVector(rng, 3);
    // Zero inverse mass alone does not hold a fixed body still: its angular component is random
    // and not scaled by mass, so the row has to respect the null original body too.
    s.m_invMass = original ? btVector3(1, 1, 1) * std::uniform_real_distribution<float>(0.1f, 2)(rng) : btVector3(0, 0, 0);
    s.m_linearFactor = unitFactors ? btVector3(1, 1, 1) : btVector3(1, 0, 1);
    s.m_angularFactor = unitFactors ? btVector3(1, 1, 1) : btVector3(0, 1, 0.5f);
}

// Random rows against the library's: ordinary bodies, the fixed body (no original
// body: it must not move), frozen axes, limits that bind on either side.
TEST(VectorRows, EachRowMatchesTheLibraryBitForBit) {
    LibrarySolver library;
    const btSingleConstraintRowSolver bounded = library.getScalarConstraintRowSolverGeneric();
    const btSingleConstraintRowSolver lowerOnly = library.getScalarConstraintRowSolverLowerLimit();
    // Stands in as a non-null original body for every movable side; the masses and factors used
    // come from the solver bodies, not from it.
    btRigidBody dummy(0, nullptr, nullptr);
    std::mt19937 rng(7);
    int clampedLow = 0, clampedHigh = 0, fixedSides = 0;
    for (int i = 0; i < 4000; ++i) {
        RowCase ours;
        // The periods 7, 5, 3 and 4 share no factor, so fixed sides and frozen axes meet in every
        // combination: row 35, for one, has both sides fixed.
        const bool fixedA = i % 7 == 0, fixedB = i % 5 == 0;
        initBody(ours.a, fixedA ? nullptr : &dummy, rng, i % 3 != 0);
        initBody(ours.b, fixedB ? nullptr : &dummy, rng, i % 4 != 0);
        fixedSides += fixedA || fixedB;
        btSolverConstraint& c = ours.c;
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.m_contactNormal1 = randomVector(rng, 1);
        c.m_contactNormal2 = -c.m_contactNormal1;
        c.m_relpos1CrossNormal = randomVector(rng, 1);
        c.m_relpos2CrossNormal = randomVector(rng, 1);
        c.m_angularComponentA = randomVector(rng, 2);
        c.m_angularComponentB = randomVector(rng, 2);
        c.m_jacDiagABInv = std::uniform_real_distribution<float>(0.05f, 2)(rng);
        c.m_rhs = std::uniform_real_distribution<float>(-4, 4)(rng);
        c.m_cfm = i % 2 ? 0.0f : 0.01f;
        c.m_appliedImpulse = std::uniform_real_distribution<float>(-1, 1)(rng);
        // The lower limit is at most 0 and the upper at least 0, so they never cross. The starting
        // impulse may already lie outside them: -0.8 with a lower limit of -0.2 is pulled up to
        // the limit unless the row pushes it higher.
        c.m_lowerLimit = std::uniform_real_distribution<float>(-1.5f, 0)(rng);
        c.m_upperLimit = std::uniform_real_distribution<float>(0, 1.5f)(rng);
        const bool withUpper = i % 2 == 0;
        RowCase theirs = ours;
        const btScalar r0 = (withUpper ? bounded : lowerOnly)(theirs.a, theirs.b, theirs.c);
        const btScalar r1 = (withUpper ? solveBoundedRow : solveLowerLimitRow)(ours.a, ours.b, ours.c);
        ASSERT_TRUE(sameBits(r0, r1)) << "row " << i << " residual";
        ASSERT_TRUE(sameBits(theirs.c.m_appliedImpulse, ours.c.m_appliedImpulse)) << "row " << i;
        ASSERT_TRUE(sameBits(theirs.a.m_deltaLinearVelocity, ours.a.m_deltaLinearVelocity)) << "row " << i;
        ASSERT_TRUE(sameBits(theirs.a.m_deltaAngularVelocity, ours.a.m_deltaAngularVelocity)) << "row " << i;
        ASSERT_TRUE(sameBits(theirs.b.m_deltaLinearVelocity, ours.b.m_deltaLinearVelocity)) << "row " << i;
        ASSERT_TRUE(sameBits(theirs.b.m_deltaAngularVelocity, ours.b.m_deltaAngularVelocity)) << "row " << i;
        // Exact comparison works because a clamped row stores the limit itself as its impulse.
        // Here c still refers to our row, whose limits the solve leaves alone.
        clampedLow += theirs.c.m_appliedImpulse == c.m_lowerLimit;
        clampedHigh += withUpper && theirs.c.m_appliedImpulse == c.m_upperLimit;
    }
    // The draws reach every branch.
    EXPECT_GT(clampedLow, 100);
    EXPECT_GT(clampedHigh, 100);
    EXPECT_GT(fixedSides, 100);
}

// One Bullet world: a pile of boxes dropping onto a ground box, a few rolling
// spheres, and a chain of hinged boxes with limits hanging from the world.
struct Scene : LibraryBodies {
    // Declaration order matters: the dispatcher takes the configuration, and the world takes all
    // of the members above it, so they must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    Scene(std::unique_ptr<btSequentialImpulseConstraintSolver> s, int solverMode) : solver(std::move(s)) {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_solverMode = solverMode;
        add(*world, std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)), 0, btVector3(0, -0.5f, 0));
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        for (int i = 0; i < 40; ++i) {
            // Five columns and eight layers of 1 m cubes: box 12 is in column 2, layer 2, at about
            // x = 2.6, y = 3.4. The fixed seed gives both worlds the same pile.
            btRigidBody* b = add(*world, std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1,
                                 btVector3(1.3f * (i % 5) + jitter(rng), 1 + 1.2f * (i / 5), jitter(rng)),
                                 btQuaternion(jitter(rng), jitter(rng), jitter(rng)));
            // Frozen axes take the full products.
            if (i % 9 == 0) b->setLinearFactor(btVector3(1, 1, 0));
            if (i % 7 == 3) b->setAngularFactor(btVector3(0, 1, 0));
        }
        for (int i = 0; i < 4; ++i) {
            btRigidBody* s = add(*world, std::make_unique<btSphereShape>(0.3f), 1, btVector3(-3, 0.3f, 2.0f * i));
            s->setRollingFriction(0.1f);
            s->setLinearVelocity(btVector3(2, 0, 0));
        }
        btRigidBody* previous = nullptr;
        for (int i = 0; i < 5; ++i) {
            // Each link hangs 0.8 m below the last but 0.3 m to the side, so the hinge points
            // start apart: the first link's lower end is at x = -6, the second's upper end at
            // -5.7. The joint rows have an error to correct from the first step.
            btRigidBody* link = add(*world, std::make_unique<btBoxShape>(btVector3(0.1f, 0.4f, 0.1f)), 1,
                                    btVector3(-6 + 0.3f * i, 6 - 0.8f * i, 0));
            std::unique_ptr<btHingeConstraint> hinge;
            if (previous)
                hinge = std::make_unique<btHingeConstraint>(*previous, *link, btVector3(0, -0.4f, 0),
                                                            btVector3(0, 0.4f, 0), btVector3(0, 0, 1),
                                                            btVector3(0, 0, 1));
            else
                hinge = std::make_unique<btHingeConstraint>(*link, btVector3(0, 0.4f, 0), btVector3(0, 0, 1));
            hinge->setLimit(-0.5f, 0.5f);
            // The flag turns off collision between the two linked bodies, which meet at the hinge.
            // The world does not own the constraint, so joints has to keep it alive.
            world->addConstraint(hinge.get(), true);
            joints.push_back(std::move(hinge));
            previous = link;
        }
    }
    // Joints come out before the bodies they refer to, and both while the world still exists.
    ~Scene() {
        for (auto& j : joints) world->removeConstraint(j.get());
        removeFrom(*world);
    }
};

// Whole simulations in each solver mode the game can set: every body's pose and
// velocities after three seconds equal the library's to the bit.
TEST(VectorRows, WorldsStepLikeTheLibraryInEverySolverMode) {
    struct Mode {
        const char* name;
        int flags;
    };
    const Mode modes[] = {
        {"default", SOLVER_USE_WARMSTARTING | SOLVER_SIMD},
        {"interleaved", SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS},
        {"two friction directions", SOLVER_USE_WARMSTARTING | SOLVER_USE_2_FRICTION_DIRECTIONS},
        {"interleaved, two directions",
         SOLVER_USE_WARMSTARTING | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS | SOLVER_USE_2_FRICTION_DIRECTIONS},
        {"randomised order", SOLVER_USE_WARMSTARTING | SOLVER_RANDMIZE_ORDER},
    };
    for (const Mode& mode : modes) {
        // Both solvers are new for each mode, so no cached state carries over and the randomised
        // order starts from the same seed on both sides.
        Scene theirs(std::make_unique<btSequentialImpulseConstraintSolver>(), mode.flags);
        Scene ours(std::make_unique<VectorRowSolver>(), mode.flags);
        for (int step = 0; step < 150; ++step) {
            // With zero substeps allowed, Bullet takes exactly one step of the given length,
            // without its fixed-step clock or interpolation: 150 steps of 0.02 s make three
            // seconds.
            theirs.world->stepSimulation(0.02f, 0);
            ours.world->stepSimulation(0.02f, 0);
        }
        // Comparing by index works because both scenes add their bodies in the same order.
        for (std::size_t i = 0; i < theirs.bodies.size(); ++i) {
            const btRigidBody& t = *theirs.bodies[i];
            const btRigidBody& o = *ours.bodies[i];
            const bool same = sameMotion(t, o);
            EXPECT_TRUE(same) << mode.name << ": body " << i << " differs";
        }
        // The scene did something: the pile fell and the contacts were solved.
        EXPECT_GT(theirs.dispatcher.getNumManifolds(), 40) << mode.name;
        EXPECT_LT(theirs.bodies[5]->getWorldTransform().getOrigin().y(), 5.0f) << mode.name;
    }
}

}  // namespace
