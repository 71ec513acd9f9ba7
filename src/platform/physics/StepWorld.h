#pragma once
// StepWorld: the library's dynamics world, less the work its step does for nothing here.
#include <btBulletDynamicsCommon.h>

namespace quorvel {

class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // The library integrates every awake body once more per step to find predictive contacts,
    // which only bodies with a sweep threshold (continuous collision) can get. With none such,
    // only what that pass leaves behind is done: no predictive contacts, hit fractions at 1.
    void createPredictiveContacts(btScalar timeStep) override;
};

}  // namespace quorvel
