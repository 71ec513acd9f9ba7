#pragma once
// EnemySences: a creature's sight. The sphere trigger on the creature is its
// range; the player staying inside it, within the field of view and with
// nothing between, is seen. Only leaving the trigger makes it unseen.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class Enemy;
class SphereShape;

class EnemySences : public Component {
    QUORVEL_COMPONENT(EnemySences, Component)
public:
    float fieldOfViewAngle = 110;  // degrees
    bool playerInSight = false;
    Ref<Enemy> enemyScript;
    Ref<SphereShape> col;
    Ref<SceneObject> player;

    void onStart() override;
    void onTriggerStay(Shape& other) override;
    void onTriggerExit(Shape& other) override;

    // The sight trigger's radius in world units.
    float range() const;
};

}  // namespace quorvel
