#pragma once
// HitDetector: one body part of a creature. A "bullet" hitting it wounds the
// creature (a head kills); any impact while the part itself moves faster than
// maxSpeed kills at once.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class Enemy;

class HitDetector : public Component {
    QUORVEL_COMPONENT(HitDetector, Component)
public:
    bool thisIsHead = false;
    Ref<Enemy> enemyScript;
    Ref<SceneObject> EnemyObj;
    float maxSpeed = 50;  // units per second

    // Damage a bullet does to a head and to any other part.
    static constexpr float kHeadDamage = 100;
    static constexpr float kBodyDamage = 20;

    void onStart() override;
    void onCollisionBegin(const Contact& contact) override;
};

}  // namespace quorvel
