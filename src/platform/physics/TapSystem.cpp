/*
 * Turns an unconsumed pointer press into onTap calls on the object hit by a ray from the main
 * camera. Without input, camera or physics it does nothing.
 */
#include "platform/physics/TapSystem.h"

#include "platform/gfx/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Shape.h"
#include "platform/physics/PhysicsWorld.h"

namespace quorvel {

void TapSystem::input(World& world) {
    Input* in = world.findSystem<Input>();
    if (!in || !in->pointerWentDown() || in->pointerPressConsumed()) return;
    Camera* cam = Camera::main(world);
    PhysicsWorld* physics = world.findSystem<PhysicsWorld>();
    if (!cam || !physics) return;
    const Ray ray = cam->screenPointToRay(in->pointerPosition());
    // Near 0.5 and far 100 give a reach of 99.5; planes that leave no positive range fall back to
    // an unlimited ray.
    const float reach = cam->farClipPlane - cam->nearClipPlane;
    auto hit = physics->raycast(ray.origin, ray.direction, reach > 0 ? reach : kInfinity, kDefaultRaycastLayers,
                                QueryTriggers::Collide);
    if (!hit) return;
    SceneObject* target = hit->object.get();
    if (!target) return;
    // The list is copied first because onTap may add or remove components; refs that have become
    // null and components disabled meanwhile are skipped.
    std::vector<Ref<Component>> comps;
    for (auto& c : target->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onTap();
}

}  // namespace quorvel
