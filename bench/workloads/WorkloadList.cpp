/*
 * Holds the fixed table that pairs each workload name with the function that makes it, and looks
 * entries up by name.
 */
#include "Workload.h"

namespace quorvel::workloads {

// Declared here rather than in a header, so a signature has to match its definition in the
// workload's own source.
std::unique_ptr<Workload> makeEmptyWorkload();
std::unique_ptr<Workload> makeScriptsWorkload();
std::unique_ptr<Workload> makeRaycastsWorkload();
std::unique_ptr<Workload> makeRigidWorkload();
std::unique_ptr<Workload> makeTriggersWorkload();
std::unique_ptr<Workload> makeNavWorkload(int agents, bool avoidance);
std::unique_ptr<Workload> makeSpawnDestroyWorkload();

const std::vector<WorkloadEntry>& allWorkloads() {
    // Built on the first call and kept until the program ends, so the pointers handed out by
    // findWorkload stay valid.
    static const std::vector<WorkloadEntry> list{
        {"empty", makeEmptyWorkload},
        {"scripts_1000", makeScriptsWorkload},
        {"raycasts_1000", makeRaycastsWorkload},
        {"rigid_200", makeRigidWorkload},
        {"triggers_100", makeTriggersWorkload},
        {"nav_100", [] { return makeNavWorkload(100, true); }},
        {"nav_100_noavoid", [] { return makeNavWorkload(100, false); }},
        {"nav_1000", [] { return makeNavWorkload(1000, true); }},
        {"nav_1000_noavoid", [] { return makeNavWorkload(1000, false); }},
        {"spawn_destroy", makeSpawnDestroyWorkload},
    };
    return list;
}

const WorkloadEntry* findWorkload(const std::string& name) {
    // The match is exact and case-sensitive; an unknown name gives nullptr.
    for (const auto& w : allWorkloads())
        if (w.name == name) return &w;
    return nullptr;
}

}  // namespace quorvel::workloads
