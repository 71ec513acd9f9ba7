#pragma once
// Counts the enters and exits its object's trigger reports.
#include "platform/core/Component.h"

namespace quorvel::workloads {

class TriggerCounter : public Component {
    QUORVEL_COMPONENT(TriggerCounter, Component)
public:
    long long enters = 0;
    long long exits = 0;

    void onTriggerEnter(Shape&) override { ++enters; }
    void onTriggerExit(Shape&) override { ++exits; }
};

}  // namespace quorvel::workloads
