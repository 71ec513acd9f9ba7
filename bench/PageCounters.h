#pragma once
// Resident memory and how much of it sits on 2 MB pages (/proc/self/smaps_rollup),
// as benchmark counters in MB, to show that big pools really get large pages and
// what they cost in memory. Zero where the file cannot be read.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace quorvel::bench {

inline void addPageCounters(benchmark::State& state) {
    std::ifstream in("/proc/self/smaps_rollup");
    double rssKb = 0, hugeKb = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Rss:", 0) == 0) rssKb = std::stod(line.substr(4));
        if (line.rfind("AnonHugePages:", 0) == 0) hugeKb = std::stod(line.substr(14));
    }
    state.counters["rss_mb"] = rssKb / 1024;
    state.counters["huge_mb"] = hugeKb / 1024;
}

}  // namespace quorvel::bench
