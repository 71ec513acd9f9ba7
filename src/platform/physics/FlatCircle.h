#pragma once
#include "platform/physics/FlatShape.h"

namespace quorvel {

// A circle of `radius` around `offset`, scaled by the larger of the object's X and Y scales.
class FlatCircle : public FlatShape {
    QUORVEL_COMPONENT(FlatCircle, FlatShape)
public:
    float radius = 0.5f;
    std::unique_ptr<b2Shape> makeShape(const Vec2& scale) const override;
};

}  // namespace quorvel
