#include "platform/physics/VectorRows.h"

#include <emmintrin.h>

namespace quorvel {
namespace {

inline __m128 load(const btVector3& v) { return _mm_loadu_ps(static_cast<const btScalar*>(v)); }
inline void store(btVector3& v, __m128 x) { _mm_storeu_ps(static_cast<btScalar*>(v), x); }

// A solver body's velocity changes, as loaded (all four floats) and kept up to date.
struct Lanes {
    __m128 linear, angular;
};
inline Lanes lanesOf(const btSolverBody& b) { return {load(b.m_deltaLinearVelocity), load(b.m_deltaAngularVelocity)}; }

inline bool allOnes(__m128 factor) { return (_mm_movemask_ps(_mm_cmpeq_ps(factor, _mm_set1_ps(1))) & 7) == 7; }

// Bullet's `v += linear * j * factor` and `w += angular * (j * factor)` on x, y and z;
// the fourth float is left as it was. A factor of exactly one changes no bit, so the
// usual unconstrained body skips those products (they sit on the row's critical path).
inline void applyImpulse(btSolverBody& body, Lanes& v, const btVector3& normal, const btVector3& angular,
                         btScalar impulse) {
    if (!body.m_originalBody) return;
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 j = _mm_set1_ps(impulse);
    const __m128 linearFactor = load(body.m_linearFactor);
    const __m128 angularFactor = load(body.m_angularFactor);
    __m128 linear = _mm_mul_ps(_mm_mul_ps(load(normal), load(body.m_invMass)), j);
    if (!allOnes(linearFactor)) linear = _mm_mul_ps(linear, linearFactor);
    const __m128 turn = _mm_mul_ps(load(angular), allOnes(angularFactor) ? j : _mm_mul_ps(j, angularFactor));
    v.linear = _mm_add_ps(v.linear, _mm_and_ps(linear, xyz));
    v.angular = _mm_add_ps(v.angular, _mm_and_ps(turn, xyz));
    store(body.m_deltaLinearVelocity, v.linear);
    store(body.m_deltaAngularVelocity, v.angular);
}

// The impulse a row asks for before its limits: Bullet's
// rhs - applied * cfm - (n1.dvA + r1.dwA) * d - (n2.dvB + r2.dwB) * d, every dot summed
// x, y, then z as its scalar vectors do, the four dots side by side.
inline btScalar unclampedImpulse(const Lanes& a, const Lanes& b, const btSolverConstraint& c) {
    __m128 la = _mm_mul_ps(load(c.m_contactNormal1), a.linear);
    __m128 wa = _mm_mul_ps(load(c.m_relpos1CrossNormal), a.angular);
    __m128 lb = _mm_mul_ps(load(c.m_contactNormal2), b.linear);
    __m128 wb = _mm_mul_ps(load(c.m_relpos2CrossNormal), b.angular);
    _MM_TRANSPOSE4_PS(la, wa, lb, wb);
    // Now la holds the four x products, wa the y, lb the z.
    const __m128 dots = _mm_add_ps(_mm_add_ps(la, wa), lb);
    const __m128 sides = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(3, 3, 3, 1)));
    btScalar impulse = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
    impulse -= _mm_cvtss_f32(sides) * c.m_jacDiagABInv;
    impulse -= _mm_cvtss_f32(_mm_movehl_ps(sides, sides)) * c.m_jacDiagABInv;
    return impulse;
}

// The residual in the library's own precision (its reciprocal is a double).
inline btScalar residual(btScalar impulse, const btSolverConstraint& c) {
    return static_cast<btScalar>(impulse * (1. / c.m_jacDiagABInv));
}

template <bool Upper>
[[gnu::always_inline]] inline btScalar solveRow(btSolverBody& a, Lanes& va, btSolverBody& b, Lanes& vb,
                                                const btSolverConstraint& c) {
    btScalar impulse = unclampedImpulse(va, vb, c);
    const btScalar sum = btScalar(c.m_appliedImpulse) + impulse;
    if (sum < c.m_lowerLimit) {
        impulse = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (Upper && sum > c.m_upperLimit) {
        impulse = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    applyImpulse(a, va, c.m_contactNormal1, c.m_angularComponentA, impulse);
    if (&a == &b) vb = va;
    applyImpulse(b, vb, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return residual(impulse, c);
}

template <bool Upper>
btScalar solveAlone(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    Lanes va = lanesOf(a);
    Lanes vb = lanesOf(b);
    return solveRow<Upper>(a, va, b, vb, c);
}

// Rows in sequence, keeping the last row's two bodies in registers: the rows of one
// manifold share their bodies, and reloading what the previous row just stored is the
// longest wait of a row.
class RowChain {
public:
    explicit RowChain(btAlignedObjectArray<btSolverBody>& bodies) : bodies_(bodies) {}

    template <bool Upper>
    [[gnu::always_inline]] btScalar solve(const btSolverConstraint& c) {
        const int ia = c.m_solverBodyIdA;
        const int ib = c.m_solverBodyIdB;
        btSolverBody& a = bodies_[ia];
        btSolverBody& b = bodies_[ib];
        if (ia == ib) {
            ids_[0] = ids_[1] = -1;
            return solveAlone<Upper>(a, b, c);
        }
        Lanes va = lanes(ia, a);
        Lanes vb = lanes(ib, b);
        const btScalar r = solveRow<Upper>(a, va, b, vb, c);
        ids_[0] = ia;
        ids_[1] = ib;
        kept_[0] = va;
        kept_[1] = vb;
        return r;
    }

private:
    [[gnu::always_inline]] Lanes lanes(int id, const btSolverBody& body) const {
        if (id == ids_[0]) return kept_[0];
        if (id == ids_[1]) return kept_[1];
        return lanesOf(body);
    }

    btAlignedObjectArray<btSolverBody>& bodies_;
    int ids_[2] = {-1, -1};
    Lanes kept_[2] = {};
};

}  // namespace

btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return solveAlone<true>(a, b, c);
}

btScalar solveLowerLimitRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return solveAlone<false>(a, b, c);
}

// The library's own iteration never reads these on this build; set anyway, so that any
// path of it that does solves rows the same way.
VectorRowSolver::VectorRowSolver() {
    m_resolveSingleConstraintRowGeneric = &solveBoundedRow;
    m_resolveSingleConstraintRowLowerLimit = &solveLowerLimitRow;
}

btScalar VectorRowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** constraints, int numConstraints,
                                               const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    if (info.m_solverMode & SOLVER_RANDMIZE_ORDER)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    btScalar residual = 0;
    const auto note = [&residual](btScalar r) { residual = btMax(residual, r * r); };

    {
        RowChain joints(m_tmpSolverBodyPool);
        for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
            const btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
            if (iteration < row.m_overrideNumSolverIterations) note(joints.solve<true>(row));
        }
    }
    if (iteration >= info.m_numIterations) return residual;

    for (int j = 0; j < numConstraints; ++j)
        if (constraints[j]->isEnabled()) {
            const int a = getOrInitSolverBody(constraints[j]->getRigidBodyA(), info.m_timeStep);
            const int b = getOrInitSolverBody(constraints[j]->getRigidBodyB(), info.m_timeStep);
            constraints[j]->solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b], info.m_timeStep);
        }

    // Friction may push at most friction x the impulse its contact row holds now.
    RowChain chain(m_tmpSolverBodyPool);
    const auto friction = [&](btSolverConstraint& row, btScalar contactImpulse) {
        if (contactImpulse > btScalar(0)) {
            row.m_lowerLimit = -(row.m_friction * contactImpulse);
            row.m_upperLimit = row.m_friction * contactImpulse;
            note(chain.solve<true>(row));
        }
    };
    const int contacts = m_tmpSolverContactConstraintPool.size();
    if (info.m_solverMode & SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS) {
        const bool two = (info.m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) != 0;
        const int perContact = two ? 2 : 1;
        for (int c = 0; c < contacts; ++c) {
            const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[c]];
            note(chain.solve<false>(contact));
            const btScalar impulse = contact.m_appliedImpulse;
            friction(m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[c * perContact]], impulse);
            if (two)
                friction(m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[c * perContact + 1]],
                         impulse);
        }
    } else {
        for (int j = 0; j < contacts; ++j)
            note(chain.solve<false>(m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]]));
        for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
            btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
            friction(row, m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse);
        }
    }

    for (int j = 0; j < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& row = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const btScalar impulse = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (impulse > btScalar(0)) {
            // Rolling friction is capped at its coefficient however hard the contact presses.
            btScalar limit = row.m_friction * impulse;
            if (limit > row.m_friction) limit = row.m_friction;
            row.m_lowerLimit = -limit;
            row.m_upperLimit = limit;
            note(chain.solve<true>(row));
        }
    }
    return residual;
}

}  // namespace quorvel
