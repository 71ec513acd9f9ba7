#include "world/HitDetector.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"
#include "world/Enemy.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(HitDetector)

namespace {
// A body hit plays the creature's flinch on the controller of the Enemy it belongs to.
constexpr AnimParamWrite kHited{"Hited", AnimParamKind::Trigger};
constexpr AnimParamWrite kWrites[] = {kHited};
}  // namespace

void HitDetector::describe(TypeBuilder<HitDetector>& t) {
    t.field("thisIsHead", &HitDetector::thisIsHead)
        .field("enemyScript", &HitDetector::enemyScript)
        .field("EnemyObj", &HitDetector::EnemyObj)
        .field("maxSpeed", &HitDetector::maxSpeed);
    t.writesAnimParameters(kWrites, "Enemy");
}

void HitDetector::onStart() {
    // The creature this part belongs to: the nearest one up the tree, not whatever
    // root the creature happens to be placed under.
    Enemy* enemy = object().getComponentInParent<Enemy>();
    enemyScript = Ref<Enemy>(enemy);
    EnemyObj = Ref<SceneObject>(enemy ? &enemy->object() : nullptr);
    if (!enemy) componentError(*this, "Start", "no Enemy on this part or above it; hits do nothing");
}

void HitDetector::onCollisionBegin(const Contact& contact) {
    Enemy* enemy = enemyScript.get();
    if (!enemy || !enemy->alive) return;
    if (contact.object && contact.object->compareTag("bullet")) {
        if (thisIsHead) {
            enemy->health -= kHeadDamage;
        } else {
            enemy->health -= kBodyDamage;
            if (SceneObject* root = EnemyObj.get())
                if (auto* a = root->getComponent<AnimationController>()) a->setTrigger(kHited.name);
            enemy->EnemySounds();
            if (enemy->state == Enemy::State::Aggro) enemy->SwitchToAttack();
            if (enemy->state == Enemy::State::Idle || enemy->state == Enemy::State::Patrol)
                enemy->state = Enemy::State::Attack;
        }
    }
    const RigidBody* own = getComponent<RigidBody>();
    if (contact.rigidbody && own && glm::length(own->velocity()) > maxSpeed) enemy->Die();
}

}  // namespace quorvel
