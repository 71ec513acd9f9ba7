/*
 * Makes a Box2D circle from a scaled radius and offset, or reports bad values and returns null.
 */
#include "platform/physics/FlatCircle.h"

#include <box2d/box2d.h>

#include <cmath>

#include <fmt/format.h>

namespace quorvel {
namespace {
bool positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

QUORVEL_REGISTER_COMPONENT(FlatCircle)

void FlatCircle::describe(TypeBuilder<FlatCircle>& type) {
    type.field("radius", &FlatCircle::radius);
}

std::unique_ptr<b2Shape> FlatCircle::makeShape(const Vec2& scale) const {
    // A circle can't become an ellipse, so the larger scale wins: radius 0.5 at (2, -3) gives 1.5.
    const float r = radius * std::max(std::abs(scale.x), std::abs(scale.y));
    if (!positive(r) || !std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        reportBad(fmt::format("radius {} at scale ({}, {}) must be positive and finite", radius, scale.x, scale.y));
        return nullptr;
    }
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = r;
    // Unlike the radius, the centre follows both scales and their signs.
    const Vec2 c = offset * scale;
    circle->m_p.Set(c.x, c.y);
    return circle;
}

}  // namespace quorvel
