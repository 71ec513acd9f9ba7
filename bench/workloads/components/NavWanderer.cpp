/*
 * Finds the agent at start, gives it a destination, and polls it each frame until it is close
 * enough to be sent on.
 */
#include "components/NavWanderer.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(NavWanderer)

void NavWanderer::describe(TypeBuilder<NavWanderer>& type) {
    type.field("arriveDistance", &NavWanderer::arriveDistance)
        .field("arrivals", &NavWanderer::arrivals)
        .field("pathQueries", &NavWanderer::pathQueries);
}

void NavWanderer::onStart() {
    agent_ = getComponent<NavAgent>();
    if (!agent_) logError("NavWanderer.onStart: no NavAgent on '", object().name(), "'");
    // drawTarget has to be set before this runs, or no first destination is given.
    newTarget();
}

void NavWanderer::onFrame() {
    NavAgent* agent = agent_.get();
    // While a path is pending the distance is not read, so no arrival is counted.
    if (!agent || agent->pathPending()) return;
    if (agent->remainingDistance() <= arriveDistance) {
        ++arrivals;
        newTarget();
    }
}

void NavWanderer::newTarget() {
    NavAgent* agent = agent_.get();
    // Returning before the increment keeps pathQueries equal to the number of destinations set.
    if (!agent || !drawTarget) return;
    ++pathQueries;
    agent->setDestination(drawTarget());
}

}  // namespace quorvel::workloads
