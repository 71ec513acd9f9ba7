#pragma once
// scripts_1000's per-object script: a clock that flips a direction every
// `period` seconds and drifts its node along it.
#include "platform/core/Component.h"

namespace quorvel::workloads {

class Flipper : public Component {
    QUORVEL_COMPONENT(Flipper, Component)
public:
    float t = 0;
    float period = 1;
    float dir = 1;
    int flips = 0;

    void onFrame() override;
};

}  // namespace quorvel::workloads
