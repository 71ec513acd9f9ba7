#pragma once
// A standard workload: a world built through the engine's API, then stepped
// frame by frame by the runner. Results are printed as "key=value" checks
// after the timing fields so they can be compared across engines.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
class World;
}

namespace quorvel::workloads {

class Workload {
public:
    virtual ~Workload() = default;
    // Builds the world before the first frame; counts as start-up, not frame time.
    virtual void build(World& world) = 0;
    // The checks printed after the timing fields, e.g. "flips=812", read after the last frame.
    virtual std::string checks(World& world) const = 0;
};

struct WorkloadEntry {
    std::string name;
    std::function<std::unique_ptr<Workload>()> make;
};

// Every workload of this build, in the order `--all` runs them.
const std::vector<WorkloadEntry>& allWorkloads();
const WorkloadEntry* findWorkload(const std::string& name);

}  // namespace quorvel::workloads
