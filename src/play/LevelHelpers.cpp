/*
 * Thin wrappers through which level components reach the engine and services. Most look up a
 * per-world system with of(world) and forward one call, so they hold no state of their own. The
 * helpers taking templates, texts or clips skip an empty reference, which spares callers the
 * check.
 */
#include "play/LevelHelpers.h"

#include "platform/core/Device.h"
#include "platform/core/Trace.h"
#include "platform/services/Services.h"
#include "platform/services/UrlOpener.h"

namespace quorvel {

SceneObject* platformInstantiate(World& world, const TemplateRef& t, const Vec3& position, const Quat& rotation) {
    if (!t) return nullptr;
    return instantiate(world, *t.get(), position, rotation);
}

SceneObject* platformRaycastObject(World& world, const Vec3& origin, const Vec3& direction, float range) {
    const std::optional<RaycastHit> hit = PhysicsWorld::of(world).raycast(origin, direction, range);
    // A null result can mean a miss or a hit whose object reference is empty; callers need one
    // check for both.
    return hit ? hit->object.get() : nullptr;
}

SceneObject& colliderObject(Shape& collider) { return collider.object(); }

std::shared_ptr<SceneLoad> platformLoadSceneAsync(World& world, const std::string& scene) {
    return SceneManager::of(world).loadAsync(scene);
}

// Called for its effect alone; the returned system is not used.
void platformEnsurePhysics(World& world) { PhysicsWorld::of(world); }

void platformKeepScreenOn(World& world) { Device::of(world).setSleepTimeout(Device::kNeverSleep); }

// Link 1 opens the configured sibling page, link 2 the second sibling page.
void platformOpenSiblingStorePage(World& world, int which) {
    Services& services = Services::of(world);
    const ServiceConfig& c = services.config();
    // Only 2 selects the second page; any other number, such as 0 or 3, opens the first.
    services.urls().open(which == 2 ? c.siblingStorePageTwo : c.siblingStorePage);
}

void setText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get()) t->text = std::move(value);
}

void playOnce(AudioSource& source, const AssetRef<AudioClip>& clip) {
    if (clip) source.playOneShot(clip.asset);
}

}  // namespace quorvel
