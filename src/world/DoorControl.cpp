#include "world/DoorControl.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/SphereShape.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(DoorControl)

namespace {

// The point lies inside the trigger volume (capsules as their upright box).
bool inside(const Shape& shape, const Vec3& worldPoint) {
    const Vec3 local = shape.object().inverseTransformPoint(worldPoint) - shape.center;
    if (const auto* box = dynamic_cast<const BoxShape*>(&shape))
        return std::abs(local.x) <= box->size.x / 2 && std::abs(local.y) <= box->size.y / 2 &&
               std::abs(local.z) <= box->size.z / 2;
    if (const auto* sphere = dynamic_cast<const SphereShape*>(&shape)) return glm::length(local) <= sphere->radius;
    if (const auto* capsule = dynamic_cast<const CapsuleShape*>(&shape))
        return std::abs(local.x) <= capsule->radius && std::abs(local.z) <= capsule->radius &&
               std::abs(local.y) <= capsule->height / 2;
    return false;
}

}  // namespace

void DoorControl::describe(TypeBuilder<DoorControl>& t) {
    t.field("teleportTo", &DoorControl::teleportTo)
        .field("AmbIntens", &DoorControl::AmbIntens)
        .field("ReflIntens", &DoorControl::ReflIntens);
    t.check([](const DoorControl& d, CheckContext& ctx) {
        const SceneObject* to = d.teleportTo.get();
        if (!to) {
            ctx.error("teleportTo: not set; the doorway leads nowhere");
            return;
        }
        // Arriving inside a doorway would leave the player standing in a door again.
        const Vec3 p = to->position();
        // Every object, also those of a scene still being checked (not yet in the world's lookups).
        for (const auto& door : d.world().allObjects())
            if (door && door->tag() == "doorway")
                for (const auto& c : door->components())
                if (const auto* shape = dynamic_cast<const Shape*>(c.get()); shape && shape->isTrigger && inside(*shape, p))
                    ctx.error("teleportTo: '" + to->path() + "' lies inside the doorway trigger '" + door->path() + "'");
    });
}

}  // namespace quorvel
