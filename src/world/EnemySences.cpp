/*
 * Decides whether a creature sees the player and leaves the answer in `playerInSight`, which Enemy
 * polls in Patrol and Idle. onStart finds the trigger and the player; after that each stay in the
 * trigger passes through an angle test and then a ray test. A failed test leaves the flag as it
 * was.
 */
#include "world/EnemySences.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentLog.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereShape.h"
#include "world/Enemy.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(EnemySences)

void EnemySences::describe(TypeBuilder<EnemySences>& t) {
    t.field("fieldOfViewAngle", &EnemySences::fieldOfViewAngle)
        .field("playerInSight", &EnemySences::playerInSight)
        .field("enemyScript", &EnemySences::enemyScript)
        .field("col", &EnemySences::col)
        .field("player", &EnemySences::player);
}

void EnemySences::onStart() {
    enemyScript = Ref<Enemy>(getComponent<Enemy>());
    // Takes the first sphere that is a trigger, passing over solid ones.
    for (SphereShape* s : object().getComponents<SphereShape>())
        if (s->isTrigger) {
            col = Ref<SphereShape>(s);
            break;
        }
    player = Ref<SceneObject>(world().findWithTag("Player"));
    if (!col) componentError(*this, "Start", "no sphere trigger on the object; the creature sees nothing");
}

float EnemySences::range() const {
    const SphereShape* s = col.get();
    if (!s) return 0;
    const Vec3 scale = glm::abs(s->object().lossyScale());
    // The largest axis counts: radius 5 at scale (1, 2, 1) reaches 10.
    return s->radius * std::max({scale.x, scale.y, scale.z});
}

void EnemySences::onTriggerStay(Shape& other) {
    const Enemy* enemy = enemyScript.get();
    if (!enemy || !enemy->alive) return;
    // The shape must sit on the tagged object itself; one on a child of the player is ignored.
    if (&other.object() != player.get()) return;
    SceneObject& self = object();
    const Vec3 d = other.object().position() - self.position();
    const Vec3 ahead = self.forward();
    // Standing on the creature, or a creature without a facing, gives no direction to look along.
    if (glm::dot(d, d) < 1e-12f || glm::dot(ahead, ahead) < 1e-12f) return;
    const Vec3 dir = glm::normalize(d);
    // Rounding can push the dot product just past 1, where acos gives NaN, and NaN would slip
    // through the comparison below.
    const float cosine = std::clamp(glm::dot(dir, glm::normalize(ahead)), -1.0f, 1.0f);
    // Half the angle lies on each side: with 110, a player 54 degrees off passes and one at 55
    // does not.
    if (glm::degrees(std::acos(cosine)) >= fieldOfViewAngle * 0.5f) return;
    // The nearest thing along the ray that is not the creature's own body.
    const auto hits = PhysicsWorld::of(world()).raycastAll(self.position() + self.up(), dir, range());
    for (const RaycastHit& h : hits) {
        const SceneObject* o = h.object.get();
        if (!o || o == &self || o->isDescendantOf(self)) continue;
        if (o->compareTag("Player")) {
            playerInSight = true;
            logInfo("I SEE U!!!");
        }
        // The first foreign object settles it, so the loop relies on hits ordered from near to
        // far.
        return;
    }
}

void EnemySences::onTriggerExit(Shape& other) {
    if (&other.object() == player.get()) playerInSight = false;
}

}  // namespace quorvel
