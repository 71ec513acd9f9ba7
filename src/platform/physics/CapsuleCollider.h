#pragma once
#include "platform/physics/Collider.h"

namespace quorvel {

// An upright capsule (along the object's Y) of total `height` (caps included).
class CapsuleCollider : public Collider {
    QUORVEL_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2;

    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;
};

// The Bullet capsule for a radius and total height (height below 2r gives a sphere).
std::unique_ptr<btCollisionShape> makeCapsuleShape(float radius, float height);

}  // namespace quorvel
