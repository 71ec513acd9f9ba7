#include "StartClock.h"

#include <cstdlib>
#include <string>

namespace quorvel::workloads {
namespace {

struct StaticStart {
    SteadyTime at = std::chrono::steady_clock::now();
};
// Runs before every other static initialiser of the program (component registration included).
__attribute__((init_priority(101))) StaticStart g_staticStart;

}  // namespace

SteadyTime processStart() {
    if (const char* spawned = std::getenv(kSpawnTimeVariable)) {
        char* end = nullptr;
        const long long ns = std::strtoll(spawned, &end, 10);
        const SteadyTime at{std::chrono::nanoseconds(ns)};
        // Only a sane value: set, parsed whole, and not after our own start.
        if (end && *end == '\0' && ns > 0 && at <= g_staticStart.at) return at;
    }
    return g_staticStart.at;
}

}  // namespace quorvel::workloads
