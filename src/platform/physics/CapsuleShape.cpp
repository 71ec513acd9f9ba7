/*
 * Scales an upright capsule, checks it and builds it for Bullet through makeCapsuleShape, which
 * the character mover shares.
 */
#include "platform/physics/CapsuleShape.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CapsuleShape)

void CapsuleShape::describe(TypeBuilder<CapsuleShape>& type) {
    type.field("radius", &CapsuleShape::radius).field("height", &CapsuleShape::height);
}

std::unique_ptr<btCollisionShape> makeCapsuleShape(float radius, float height) {
    // Bullet's capsule height runs between the cap centres, so radius 0.5 and height 2 pass 1.
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
}

std::unique_ptr<btCollisionShape> CapsuleShape::makeShape(const Vec3& scale) const {
    const Vec3 s = shape::absScale(scale);
    const float r = radius * std::max(s.x, s.z);
    const float h = height * s.y;
    // Zero height is allowed, because makeCapsuleShape then gives a sphere.
    if (!shape::positive(r) || !(std::isfinite(h) && h >= 0) || !shape::finite(center)) {
        reportBad(fmt::format("radius {} and height {} at scale {} must be positive and finite", radius, height,
                              shape::text(scale)));
        return nullptr;
    }
    return makeCapsuleShape(r, h);
}

void CapsuleShape::appendTriangles(std::vector<Vec3>& out) const {
    // These are half extents of an enclosing box; max keeps it as tall as that sphere.
    appendBox(out, Vec3(radius, std::max(radius, height * 0.5f), radius));
}

}  // namespace quorvel
