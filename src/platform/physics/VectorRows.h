#pragma once
// Inside the physics layer only: the solver's per-row work on four float lanes.
// The installed Bullet is built without its SSE rows on this platform, so every
// contact and friction row ran through its scalar code. These do the same
// operations in the same order, lane by lane, and so give the same bits: a
// faster step with the same results, not a different solver.
#include <btBulletDynamicsCommon.h>

namespace quorvel {

// A row with both limits (friction, joints).
btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);
// A row with a lower limit only (contact normals).
btScalar solveLowerLimitRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);

// Bullet's sequential-impulse solver with the rows above. One iteration visits the
// rows in the library's order (joints, old-style constraints, contacts, friction
// limited by its contact's impulse, rolling friction); a randomised order is left
// to the library.
class VectorRowSolver : public btSequentialImpulseConstraintSolver {
public:
    VectorRowSolver();

protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

}  // namespace quorvel
