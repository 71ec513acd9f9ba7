#include "platform/core/Random.h"

#include <chrono>
#include <cmath>

namespace quorvel {
namespace {
struct State {
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 engine{seed};
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void Random::seed(std::uint64_t value) {
    state().seed = value;
    state().engine.seed(value);
}

std::uint64_t Random::seedValue() { return state().seed; }

std::mt19937_64& Random::engine() { return state().engine; }

int Random::range(int low, int high) {
    if (high <= low) return low;
    std::uniform_int_distribution<long long> dist(low, static_cast<long long>(high) - 1);
    return static_cast<int>(dist(engine()));
}

float Random::range(float min, float max) {
    if (max < min) std::swap(min, max);
    // Draw 24 bits and map onto [0, 1] inclusive so both ends are reachable.
    constexpr std::uint64_t kSteps = (1u << 24);
    const auto bits = engine()() >> 40;  // 24 bits
    const double unit = static_cast<double>(bits) / static_cast<double>(kSteps - 1);
    const double v = static_cast<double>(min) + (static_cast<double>(max) - min) * std::min(unit, 1.0);
    return static_cast<float>(v);
}

float Random::value() { return range(0.0f, 1.0f); }

Vec3 Random::insideSphere(float radius) {
    if (!std::isfinite(radius)) return Vec3(0);
    // Rejection from the cube around the ball: uniform, and the same draws on every
    // standard library (the distributions of <random> are not).
    for (;;) {
        const float x = range(-1.0f, 1.0f), y = range(-1.0f, 1.0f), z = range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f) return Vec3(x, y, z) * std::abs(radius);
    }
}

}  // namespace quorvel
