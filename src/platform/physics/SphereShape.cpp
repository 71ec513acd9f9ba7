/*
 * Builds the Bullet sphere for a Shape, or reports bad sizes and returns null.
 */
#include "platform/physics/SphereShape.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(SphereShape)

void SphereShape::describe(TypeBuilder<SphereShape>& type) {
    type.field("radius", &SphereShape::radius);
}

std::unique_ptr<btCollisionShape> SphereShape::makeShape(const Vec3& scale) const {
    const float r = radius * shape::maxAbs(scale);
    // Tests the scaled radius, so a zero scale fails even when the field is valid.
    if (!shape::positive(r) || !shape::finite(center)) {
        reportBad(fmt::format("radius {} at scale {} must be positive and finite", radius, shape::text(scale)));
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

// Gives the enclosing box; the radius stays unscaled because appendBox applies the object's
// matrix.
void SphereShape::appendTriangles(std::vector<Vec3>& out) const { appendBox(out, Vec3(radius)); }

}  // namespace quorvel
