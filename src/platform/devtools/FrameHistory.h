#pragma once
// The last few seconds of frames for the overlay: total time and each step's.
#include <array>
#include <cstddef>

#include "platform/core/FrameSteps.h"

namespace quorvel {

class FrameHistory {
public:
    static constexpr std::size_t kFrames = 240;

    void add(double frameSeconds, const FrameStepTimes& steps);
    std::size_t size() const { return count_; }
    // Frame times in milliseconds, oldest first, `size()` of them.
    const float* milliseconds() const { return ordered_.data(); }
    // Each step's share of the summed step time over the kept frames (0 with no frames).
    std::array<double, FrameStepTimes::kSteps> stepShares() const;
    double meanMilliseconds() const;

private:
    std::array<float, kFrames> ring_{};
    std::array<float, kFrames> ordered_{};
    std::array<std::array<double, FrameStepTimes::kSteps>, kFrames> steps_{};
    std::size_t next_ = 0, count_ = 0;
};

}  // namespace quorvel
