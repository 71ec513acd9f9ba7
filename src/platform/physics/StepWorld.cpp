/*
 * Runs the library's predictive-contact pass when continuous collision is on and some non-static
 * body has a nonzero sweep threshold, and otherwise only resets what that pass would leave.
 */
#include "platform/physics/StepWorld.h"

namespace quorvel {

void StepWorld::createPredictiveContacts(btScalar timeStep) {
    const int count = m_nonStaticRigidBodies.size();
    if (getDispatchInfo().m_useContinuous)
        for (int i = 0; i < count; ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
    releasePredictiveContacts();
    for (int i = 0; i < count; ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

}  // namespace quorvel
