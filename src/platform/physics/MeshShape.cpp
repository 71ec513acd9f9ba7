/*
 * Turns vertex and index lists into a static Bullet triangle collider, and into world-space
 * triangles through appendTriangles. The data is checked by dataProblem when a scene loads and
 * again in makeShape, because setMesh can replace it at run time without passing the load check.
 * makeShape bakes center and scale into private buffers, which the Bullet shape then reads in
 * place.
 */
#include "platform/physics/MeshShape.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(MeshShape)

void MeshShape::describe(TypeBuilder<MeshShape>& type) {
    type.field("vertices", &MeshShape::vertices, FieldSize{kMaxVertices})
        .field("indices", &MeshShape::indices, FieldSize{kMaxIndices})
        .loadCheck([](const MeshShape& m, CheckContext& ctx) {
            if (std::string why = m.dataProblem(); !why.empty()) ctx.error(why);
        });
}

std::string MeshShape::dataProblem() const {
    if (vertices.size() > kMaxVertices)
        return fmt::format("vertices: {} vertices, over the limit of {}", vertices.size(), kMaxVertices);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!shape::finite(vertices[i])) return fmt::format("vertices[{}]: {} is not finite", i, shape::text(vertices[i]));
    // Zero is also a multiple of 3, so an empty list needs its own test; 7 indices fail because 7
    // % 3 is 1.
    if (indices.empty() || indices.size() % 3 != 0)
        return fmt::format("indices: {} indices is not a positive multiple of 3", indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size())
            return fmt::format("indices[{}]: index {} is past the {} vertices", i, indices[i], vertices.size());
    return {};
}

MeshShape::MeshShape() = default;
MeshShape::~MeshShape() = default;

std::unique_ptr<btCollisionShape> MeshShape::makeShape(const Vec3& scale) const {
    if (vertices.size() > kMaxVertices) {
        reportBad(fmt::format("{} vertices, over the limit of {}", vertices.size(), kMaxVertices));
        return nullptr;
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        reportBad(fmt::format("{} indices is not a positive multiple of 3", indices.size()));
        return nullptr;
    }
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) {
            reportBad(fmt::format("index {} is outside the {} vertices", i, vertices.size()));
            return nullptr;
        }
    // The scaled vertex is tested, since a finite coordinate can still overflow to infinity once
    // multiplied by a large scale.
    for (const Vec3& v : vertices)
        if (!shape::finite(v * scale)) {
            reportBad("vertex " + shape::text(v) + " is not finite");
            return nullptr;
        }
    // The buffers are overwritten from here on, so a shape returned by an earlier call must no
    // longer be in use.
    scaled_.clear();
    for (const Vec3& v : vertices) {
        const Vec3 s = (v + center) * scale;
        scaled_.insert(scaled_.end(), {s.x, s.y, s.z});
    }
    shapeIndices_ = indices;
    // Counts are in triangles and vertices, strides in bytes: 6 indices make 2 triangles. Bullet
    // keeps these pointers, so neither vector may be resized while the shape lives.
    array_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(shapeIndices_.size() / 3), shapeIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices.size()), scaled_.data(), static_cast<int>(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(array_.get(), true);
}

void MeshShape::appendTriangles(std::vector<Vec3>& out) const {
    const Mat4& m = object().worldMatrix();
    if (indices.size() % 3 != 0) return;
    // All indices are checked before anything is written, so bad data leaves out unchanged.
    for (int i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) return;
    }
    for (int i : indices) out.push_back(Vec3(m * Vec4(vertices[static_cast<std::size_t>(i)] + center, 1)));
}

}  // namespace quorvel
