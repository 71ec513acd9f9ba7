// scripts_1000: 1,000 objects, one per-frame script each.
#include <fmt/format.h>

#include "Workload.h"
#include "components/Flipper.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace quorvel::workloads {
namespace {

constexpr int kObjects = 1000;

// Holds no state of its own; checks finds the scripts again through the world.
class ScriptsWorkload : public Workload {
public:
    void build(World& world) override {
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = world.createObject(fmt::format("Script{}", i));
            // Values in braces are evaluated left to right, so x is drawn before z, and the period
            // follows. With parentheses the compiler could choose the order, and a seed could give
            // different worlds.
            o->setLocalPosition({Random::range(-100.0f, 100.0f), 0, Random::range(-100.0f, 100.0f)});
            o->addComponent<Flipper>()->period = Random::range(0.5f, 2.0f);
        }
    }
    std::string checks(World& world) const override {
        long long flips = 0;
        for (const Flipper* f : world.findComponents<Flipper>()) flips += f->flips;
        return fmt::format("flips={}", flips);
    }
};

}  // namespace

std::unique_ptr<Workload> makeScriptsWorkload() { return std::make_unique<ScriptsWorkload>(); }

}  // namespace quorvel::workloads
