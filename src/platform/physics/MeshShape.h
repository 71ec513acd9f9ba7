#pragma once
#include <cstdint>
#include <string>

#include "platform/physics/Shape.h"

class btTriangleIndexVertexArray;

namespace quorvel {

// A static triangle mesh in the object's local space (three indices per
// triangle). Never part of a moving body's compound; rays from inside it see
// no back faces.
class MeshShape : public Shape {
    QUORVEL_COMPONENT(MeshShape, Shape)
public:
    MeshShape();
    ~MeshShape() override;
    // The largest mesh scene data may hold (a collider, not a render mesh).
    static constexpr std::size_t kMaxVertices = 65536, kMaxIndices = 3 * 65536;
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    void setMesh(std::vector<Vec3> v, std::vector<int> i) { vertices = std::move(v), indices = std::move(i), refresh(); }
    // "<field>: <what>" for data that cannot make a mesh, or empty.
    std::string dataProblem() const;
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;

private:
    // Bullet reads the triangles in place; the copy lives as long as the shape.
    mutable std::vector<float> scaled_;
    mutable std::vector<int> shapeIndices_;
    mutable std::unique_ptr<btTriangleIndexVertexArray> array_;
};

}  // namespace quorvel
