/*
 * Implements the engine calls of the level components. Templates, ray casts and scene loads are
 * forwarded to the engine, while the screen and store page calls only write a trace line, and
 * nothing at all when tracing is off.
 */
#include "play/PlayPlatform.h"

#include "platform/core/Trace.h"

namespace quorvel {

SceneObject* platformInstantiate(World& world, const TemplateRef& t, const Vec3& position, const Quat& rotation) {
    if (!t) return nullptr;
    return instantiate(world, *t.get(), position, rotation);
}

SceneObject* platformRaycastObject(World& world, const Vec3& origin, const Vec3& direction, float range) {
    RayHit hit;
    // The collider is followed only after the cast reports a hit; a miss has no object to return.
    if (!raycast(world, origin, direction, range, hit)) return nullptr;
    return &hit.collider->object();
}

SceneObject& colliderObject(Collider& collider) { return collider.object(); }

std::shared_ptr<SceneLoad> platformLoadSceneAsync(World& world, const std::string& scene) {
    return SceneManager::of(world).loadAsync(scene);
}

void platformKeepScreenOn(World&) {
    if (Trace::get().enabled()) Trace::get().write("screen", "sleepTimeout never");
}

void platformOpenSiblingStorePage(World&, int which) {
    if (Trace::get().enabled()) Trace::get().write("openURL", "sibling game " + std::to_string(which));
}

}  // namespace quorvel
