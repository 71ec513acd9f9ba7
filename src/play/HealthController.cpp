/*
 * Subtracts damage from a health value and, on the hit that takes it to zero or below, spawns two
 * templates at the object's position and destroys the object.
 */
#include "play/HealthController.h"

#include "platform/core/World.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HealthController)

void HealthController::describe(TypeBuilder<HealthController>& t) {
    t.field("health", &HealthController::health)
        .field("PrefabObject", &HealthController::PrefabObject)
        .field("BreakPrefab", &HealthController::BreakPrefab);
    t.op("ApplyDamage", &HealthController::ApplyDamage);
}

void HealthController::onCreate() { instance = this; }

void HealthController::ApplyDamage(float damage) {
    if (broken_) return;
    health -= damage;
    if (health > 0) return;
    // Set before the object is gone, so a second hit in the same frame returns early instead of
    // spawning both templates again.
    broken_ = true;
    const Vec3 at = object().position();
    const Quat identity{1, 0, 0, 0};
    platformInstantiate(world(), PrefabObject, at, identity);
    platformInstantiate(world(), BreakPrefab, at, identity);
    world().destroy(&object());
}

}  // namespace quorvel
