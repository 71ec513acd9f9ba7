// empty: a world with no objects; the cost of the frame loop itself.
#include "Workload.h"

namespace quorvel::workloads {
namespace {

class EmptyWorkload : public Workload {
public:
    void build(World&) override {}
    std::string checks(World&) const override { return {}; }
};

}  // namespace

std::unique_ptr<Workload> makeEmptyWorkload() { return std::make_unique<EmptyWorkload>(); }

}  // namespace quorvel::workloads
