#pragma once
// The script on every spawn_destroy copy: counts the frames it lived.
#include "platform/core/Component.h"

namespace quorvel::workloads {

class FrameCounter : public Component {
    QUORVEL_COMPONENT(FrameCounter, Component)
public:
    int frames = 0;
    // Frames counted by copies already destroyed, so the total survives them.
    static inline long long retired = 0;

    void onFrame() override { ++frames; }
    void onDestroy() override { retired += frames; }
};

}  // namespace quorvel::workloads
