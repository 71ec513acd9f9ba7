#pragma once
#include "platform/physics/FlatShape.h"

namespace quorvel {

// A rectangle of `size` (full width and height) around `offset`.
class FlatBox : public FlatShape {
    QUORVEL_COMPONENT(FlatBox, FlatShape)
public:
    Vec2 size{1};
    std::unique_ptr<b2Shape> makeShape(const Vec2& scale) const override;
};

}  // namespace quorvel
