/*
 * Draws a batch of rays each frame, casts them all, and adds the counts and the time spent to
 * running totals.
 */
#include "components/RayCaster.h"

#include <chrono>

#include "platform/physics/PhysicsWorld.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(RayCaster)

void RayCaster::describe(TypeBuilder<RayCaster>& type) {
    type.field("raysPerFrame", &RayCaster::raysPerFrame).field("length", &RayCaster::length);
}

void RayCaster::onFrame() {
    // Clearing keeps the vector's storage, so later frames of the same size need no new
    // allocation.
    rays_.clear();
    for (int i = 0; i < raysPerFrame; ++i) rays_.push_back(drawRay());
    PhysicsWorld& physics = PhysicsWorld::of(world());
    // The clock starts after the rays are drawn and the physics world is looked up, which keeps
    // both out of castSeconds.
    const auto start = std::chrono::steady_clock::now();
    for (const CastRay& r : rays_)
        if (physics.raycast(r.origin, r.direction, length)) ++hits;
    castSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cast += static_cast<long long>(rays_.size());
}

}  // namespace quorvel::workloads
