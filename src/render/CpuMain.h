#pragma once
// CpuMain: writes the device's processor and graphics details to the log once, at
// start: count, frequency in MHz, type, graphics memory in MB, graphics device name.
#include "platform/core/Component.h"

namespace quorvel {

class CpuMain : public Component {
    QUORVEL_COMPONENT(CpuMain, Component)
private:
    void onStart() override;
};

}  // namespace quorvel
