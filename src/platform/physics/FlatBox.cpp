/*
 * Makes a Box2D polygon from a scaled rectangle, or reports bad values and returns null.
 */
#include "platform/physics/FlatBox.h"

#include <box2d/box2d.h>

#include <cmath>

#include <fmt/format.h>

namespace quorvel {
namespace {
bool positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

QUORVEL_REGISTER_COMPONENT(FlatBox)

void FlatBox::describe(TypeBuilder<FlatBox>& type) { type.field("size", &FlatBox::size); }

std::unique_ptr<b2Shape> FlatBox::makeShape(const Vec2& scale) const {
    // Half extents ignore mirroring: size 2 at scale -3 gives 3.
    const Vec2 half = size * glm::abs(scale) * 0.5f;
    if (!positive(half.x) || !positive(half.y) || !std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        reportBad(fmt::format("size ({}, {}) at scale ({}, {}) must be positive and finite", size.x, size.y, scale.x,
                              scale.y));
        return nullptr;
    }
    auto box = std::make_unique<b2PolygonShape>();
    // The offset keeps the sign, so at scale -1 an offset of 2 lands at -2, on the mirrored side.
    const Vec2 c = offset * scale;
    box->SetAsBox(half.x, half.y, b2Vec2(c.x, c.y), 0);
    return box;
}

}  // namespace quorvel
