/*
 * Keeps frame and step times in a ring of `kFrames` slots, where `next_` is the slot to write and
 * `count_` stops growing once the oldest entries start being overwritten.
 */
#include "platform/devtools/FrameHistory.h"

namespace quorvel {

void FrameHistory::add(double frameSeconds, const FrameStepTimes& steps) {
    ring_[next_] = static_cast<float>(frameSeconds * 1000);
    for (int i = 0; i < FrameStepTimes::kSteps; ++i) steps_[next_][static_cast<std::size_t>(i)] = steps.seconds[i];
    next_ = (next_ + 1) % kFrames;
    if (count_ < kFrames) ++count_;
    // Finds the oldest kept frame: after 241 adds `next_` is 1 and `count_` 240, so the copy
    // starts at slot 1. Copying gives `milliseconds()` one unbroken run, oldest first.
    const std::size_t first = (next_ + kFrames - count_) % kFrames;
    for (std::size_t i = 0; i < count_; ++i) ordered_[i] = ring_[(first + i) % kFrames];
}

std::array<double, FrameStepTimes::kSteps> FrameHistory::stepShares() const {
    std::array<double, FrameStepTimes::kSteps> sum{};
    double total = 0;
    for (std::size_t f = 0; f < count_; ++f) {
        const std::size_t at = (next_ + kFrames - 1 - f) % kFrames;
        for (std::size_t i = 0; i < sum.size(); ++i) {
            sum[i] += steps_[at][i];
            total += steps_[at][i];
        }
    }
    if (total > 0)
        for (double& s : sum) s /= total;
    return sum;
}

double FrameHistory::meanMilliseconds() const {
    double sum = 0;
    for (std::size_t i = 0; i < count_; ++i) sum += ordered_[i];
    return count_ ? sum / static_cast<double>(count_) : 0;
}

}  // namespace quorvel
