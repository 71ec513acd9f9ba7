#pragma once
#include "platform/physics/Collider.h"

namespace quorvel {

// A sphere of `radius` around `center`; scaled by the object's largest scale axis.
class SphereCollider : public Collider {
    QUORVEL_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;

    void setRadius(float r) { radius = r, refresh(); }
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;
};

}  // namespace quorvel
