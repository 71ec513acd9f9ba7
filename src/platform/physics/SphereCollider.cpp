/*
 * Builds the Bullet sphere for a collider, or reports bad sizes and returns null.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::describe(TypeBuilder<SphereCollider>& type) {
    type.field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
    // Bullet spheres cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    const float r = radius * shape::maxAbs(scale);
    if (!shape::positive(r) || !shape::finite(center)) {
        reportBad(fmt::format("radius {} at scale {} must be positive and finite", radius, shape::text(scale)));
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

// A box with the unscaled radius as half extent stands in for the sphere.
void SphereCollider::appendTriangles(std::vector<Vec3>& out) const { appendBox(out, Vec3(radius)); }

}  // namespace quorvel
