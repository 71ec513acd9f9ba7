#pragma once
// The moment the process started, on the steady clock: the launch time handed
// down by a `--all` parent when there is one (it covers exec and dynamic
// linking), else the program's first static initialiser.
#include <chrono>

namespace quorvel::workloads {

using SteadyTime = std::chrono::steady_clock::time_point;

// The environment variable a parent sets to its steady-clock nanoseconds just before spawning.
inline constexpr const char* kSpawnTimeVariable = "QUORVEL_WORKLOAD_SPAWN_NS";

SteadyTime processStart();

}  // namespace quorvel::workloads
