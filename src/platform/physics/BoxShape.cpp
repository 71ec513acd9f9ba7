/*
 * Turns a box's edge lengths into a Bullet shape, or into null after one error line when they
 * can't be used.
 */
#include "platform/physics/BoxShape.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(BoxShape)

void BoxShape::describe(TypeBuilder<BoxShape>& type) { type.field("size", &BoxShape::size); }

std::unique_ptr<btCollisionShape> BoxShape::makeShape(const Vec3& scale) const {
    // btBoxShape wants half extents: size 2 at scale 3 gives 3.
    const Vec3 half = size * shape::absScale(scale) * 0.5f;
    if (!shape::positive(half) || !shape::finite(center)) {
        reportBad("size " + shape::text(size) + " at scale " + shape::text(scale) + " must be positive and finite");
        return nullptr;
    }
    // A smallest half extent of 0.1 ends with margin 0.02; from 0.2 upward it is the full 0.04.
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Keep the margin inside small boxes so they do not grow.
    box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
    return box;
}

void BoxShape::appendTriangles(std::vector<Vec3>& out) const { appendBox(out, size * 0.5f); }

}  // namespace quorvel
