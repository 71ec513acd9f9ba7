#pragma once
// The wall time of each of the frame's ten steps (docs/frame.md), measured only
// while a tool asks for it (the developer overlay): off, a step costs one branch.
#include <chrono>

namespace quorvel {

struct FrameStepTimes {
    static constexpr int kSteps = 10;
    static constexpr const char* kNames[kSteps] = {"input",    "time",      "physics",     "starts", "onFrame",
                                                   "deferred", "animation", "afterFrame", "render", "end"};
    double seconds[kSteps] = {};
};

// Marks the end of each step into `out` (nothing when null).
class FrameStepTimer {
public:
    using Clock = std::chrono::steady_clock;
    explicit FrameStepTimer(FrameStepTimes* out) : out_(out) {
        if (out_) last_ = Clock::now();
    }
    void done(int step) {
        if (!out_) return;
        const Clock::time_point now = Clock::now();
        out_->seconds[step] = std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    FrameStepTimes* out_;
    Clock::time_point last_{};
};

}  // namespace quorvel
