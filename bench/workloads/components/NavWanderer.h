#pragma once
// nav_*'s agent script: walks its agent to random free points, taking a new
// one on arrival. Counts arrivals and the path queries it asked for.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {
class NavAgent;
}

namespace quorvel::workloads {

class NavWanderer : public Component {
    QUORVEL_COMPONENT(NavWanderer, Component)
public:
    // Within this of the destination (along the path) counts as arrived.
    float arriveDistance = 0.5f;
    // Draws the next target.
    std::function<Vec3()> drawTarget;

    int arrivals = 0;
    int pathQueries = 0;

    void onStart() override;
    void onFrame() override;

private:
    void newTarget();
    Ref<NavAgent> agent_;
};

}  // namespace quorvel::workloads
