#pragma once
#include "platform/physics/Collider2D.h"

namespace quorvel {

// A rectangle of `size` (full width and height) around `offset`.
class BoxCollider2D : public Collider2D {
    QUORVEL_COMPONENT(BoxCollider2D, Collider2D)
public:
    Vec2 size{1};
    std::unique_ptr<b2Shape> makeShape(const Vec2& scale) const override;
};

}  // namespace quorvel
