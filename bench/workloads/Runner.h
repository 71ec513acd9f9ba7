#pragma once
// Runs workloads: one in this process, or each in its own child process.
#include <cstdint>
#include <string>

#include "Workload.h"

namespace quorvel::workloads {

struct RunSettings {
    int frames = 600;
    std::uint64_t seed = 1;
};

struct RunResult {
    // "workload=NAME frames=N ms_per_frame=X startup_ms=Y <checks> physics_steps=S[ errors=E]"
    std::string line;
    int errors = 0;  // engine "error: " lines during the run (build included)
};

// Builds the workload and steps `frames` frames of 1/60 s through World::frame.
RunResult runInProcess(const WorkloadEntry& entry, const RunSettings& settings);

// Runs every workload `repeats` times, each run in a fresh child process (this
// program, `self`), and prints the line of the run with the median ms_per_frame.
// Returns 0, or 1 when a run failed or logged engine errors (the rest go on).
int runAll(const std::string& self, const RunSettings& settings, int repeats);

// The value of `key=` in a result line, or a negative number when absent or not a number.
double fieldOf(const std::string& line, const std::string& key);

}  // namespace quorvel::workloads
