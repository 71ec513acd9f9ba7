#pragma once
// One seedable generator serves every random draw, so a seed replays a run.
#include <cstdint>
#include <random>

#include "platform/core/Math.h"

namespace quorvel {

class Random {
public:
    static void seed(std::uint64_t value);
    static std::uint64_t seedValue();
    // Uniform integer in [low, high); high <= low returns low.
    static int range(int low, int high);
    // Uniform float in [min, max] (both ends included); reversed bounds are swapped.
    static float range(float min, float max);
    // Uniform float in [0, 1].
    static float value();
    // A point uniformly distributed in the ball of `radius` around the origin
    // (inside and on the surface), from the same generator.
    static Vec3 insideSphere(float radius = 1);
    static std::mt19937_64& engine();
};

}  // namespace quorvel
