#pragma once
#include "platform/physics/Shape.h"

namespace quorvel {

// An upright capsule (along the object's Y) of total `height` (caps included).
class CapsuleShape : public Shape {
    QUORVEL_COMPONENT(CapsuleShape, Shape)
public:
    float radius = 0.5f;
    float height = 2;

    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;
};

// The Bullet capsule for a radius and total height (height below 2r gives a sphere).
std::unique_ptr<btCollisionShape> makeCapsuleShape(float radius, float height);

}  // namespace quorvel
