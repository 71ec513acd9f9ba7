// rigid_200: 200 dynamic 1 m boxes dropped in two layers onto a static ground
// box 100 × 1 × 100 whose top is at y = 0.
#include <fmt/format.h>

#include "Layouts.h"
#include "Workload.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace quorvel::workloads {
namespace {

// Keeps a Ref to each body made in build, so that checks can read the boxes after the last frame
// without searching the world.
class RigidWorkload : public Workload {
public:
    void build(World& world) override {
        PhysicsWorld::of(world);
        SceneObject* ground = world.createObject("Ground");
        ground->setLocalPosition({0, -0.5f, 0});
        ground->addComponent<BoxShape>()->size = {100, 1, 100};
        for (const BoxPlacement& b : drawRigidBoxes()) {
            SceneObject* o = world.createObject("Box");
            o->setLocalPosition(b.centre);
            o->setLocalRotation(b.rotation);
            // Half-extents of 0.5 double to the 1 m edges.
            o->addComponent<BoxShape>()->size = 2.0f * b.halfExtents;
            bodies_.emplace_back(o->addComponent<RigidBody>());
        }
    }
    // Sleeping bodies and the mean height of every box's centre.
    std::string checks(World&) const override {
        int sleeping = 0;
        // Counts the bodies still reachable, so the mean is taken over the boxes whose heights
        // were added and not over all refs.
        int counted = 0;
        double height = 0;
        for (const auto& ref : bodies_)
            if (const RigidBody* rb = ref.get()) {
                sleeping += rb->isSleeping() ? 1 : 0;
                height += rb->object().position().y;
                ++counted;
            }
        // The mean starts between 4 and 4.5, from layers near 3 and 5. A box lying flat on the
        // ground has its centre at 0.5, so a result near that says the pile has come down. With no
        // bodies it is 0.
        return fmt::format("boxes={} sleeping={} mean_height={:.3f}", counted, sleeping,
                           counted ? height / counted : 0.0);
    }

private:
    std::vector<Ref<RigidBody>> bodies_;
};

}  // namespace

std::unique_ptr<Workload> makeRigidWorkload() { return std::make_unique<RigidWorkload>(); }

}  // namespace quorvel::workloads
