#pragma once
#include "platform/physics/Shape.h"

namespace quorvel {

// A sphere of `radius` around `center`; scaled by the object's largest scale axis.
class SphereShape : public Shape {
    QUORVEL_COMPONENT(SphereShape, Shape)
public:
    float radius = 0.5f;

    void setRadius(float r) { radius = r, refresh(); }
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;
};

}  // namespace quorvel
