#pragma once
#include "platform/physics/Collider2D.h"

namespace quorvel {

// A circle of `radius` around `offset`, scaled by the larger of the object's X and Y scales.
class CircleCollider2D : public Collider2D {
    QUORVEL_COMPONENT(CircleCollider2D, Collider2D)
public:
    float radius = 0.5f;
    std::unique_ptr<b2Shape> makeShape(const Vec2& scale) const override;
};

}  // namespace quorvel
