#pragma once
// triggers_100's sphere driver: moves its kinematic body along +x at `speed`
// each physics step and puts it back at `wrapMin` once it is beyond `wrapMax`.
#include "platform/core/Component.h"

namespace quorvel::workloads {

class KinematicMover : public Component {
    QUORVEL_COMPONENT(KinematicMover, Component)
public:
    float speed = 5;
    float wrapMin = -50;
    float wrapMax = 50;

    void onPhysicsStep() override;
};

}  // namespace quorvel::workloads
