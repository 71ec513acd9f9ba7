#pragma once
#include <cstdint>

namespace quorvel {

// Frame timing as components see it.
struct Time {
    static constexpr double kPhysicsStep = 0.02;
    static constexpr double kMaxFrame = 1.0 / 3.0;

    float delta = 0;          // this frame's game time step (the physics step inside onPhysicsStep)
    float unscaledDelta = 0;  // real frame time, capped
    double time = 0;          // game time since the world started
    double realTime = 0;      // unscaled time since the world started
    float timeScale = 1;
    std::int64_t frame = 0;   // 1 during the first frame
    bool inPhysicsStep = false;
};

}  // namespace quorvel
