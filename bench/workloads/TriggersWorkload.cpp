// triggers_100: 10 lanes of 10 trigger boxes, 100 kinematic spheres running
// along the lanes at 5..14 m/s and wrapping at the end.
#include <fmt/format.h>

#include "Workload.h"
#include "components/KinematicMover.h"
#include "components/TriggerCounter.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"

namespace quorvel::workloads {
namespace {

// Keeps a ref to each trigger counter made by build so that checks can total them after the last
// frame without searching the world.
class TriggersWorkload : public Workload {
public:
    void build(World& world) override {
        PhysicsWorld::of(world);
        for (int lane = 0; lane < 10; ++lane)
            for (int j = 0; j < 10; ++j) {
                SceneObject* o = world.createObject(fmt::format("Trigger{}_{}", lane, j));
                // Boxes sit on a 10 m grid from -45 to 45 on both axes: lane 3, j 2 lands at x =
                // -25, z = -15. At size 4 they leave gaps along the lane, so a runner leaves one
                // box before it reaches the next.
                o->setLocalPosition({-45.0f + 10.0f * static_cast<float>(j), 0, -45.0f + 10.0f * static_cast<float>(lane)});
                auto* box = o->addComponent<BoxShape>();
                box->size = Vec3(4);
                box->isTrigger = true;
                counters_.emplace_back(o->addComponent<TriggerCounter>());
            }
        for (int i = 0; i < 100; ++i) {
            // Runner 37 gets lane 7 and rank 3, so it starts at x = -50 + 29.1 + 0.3 = -20.6 with
            // speed 8.
            const int lane = i % 10;
            const int rank = i / 10;
            SceneObject* o = world.createObject(fmt::format("Runner{}", i));
            o->setLocalPosition({-50.0f + 9.7f * static_cast<float>(rank) + 0.3f, 0,
                                 -45.0f + 10.0f * static_cast<float>(lane)});
            o->addComponent<SphereShape>()->radius = 0.5f;
            o->addComponent<RigidBody>()->isKinematic = true;
            o->addComponent<KinematicMover>()->speed = 5.0f + static_cast<float>(rank);
        }
    }
    std::string checks(World&) const override {
        long long enters = 0, exits = 0;
        // A ref that yields null is skipped, so its counts drop out of the totals.
        for (const auto& ref : counters_)
            if (const TriggerCounter* c = ref.get()) {
                enters += c->enters;
                exits += c->exits;
            }
        return fmt::format("enters={} exits={}", enters, exits);
    }

private:
    std::vector<Ref<TriggerCounter>> counters_;
};

}  // namespace

std::unique_ptr<Workload> makeTriggersWorkload() { return std::make_unique<TriggersWorkload>(); }

}  // namespace quorvel::workloads
