#pragma once
#include "platform/physics/Shape.h"

namespace quorvel {

// A box of `size` (full edge lengths, before the object's scale) around `center`.
class BoxShape : public Shape {
    QUORVEL_COMPONENT(BoxShape, Shape)
public:
    Vec3 size{1};

    void setSize(const Vec3& s) { size = s, refresh(); }
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;
};

}  // namespace quorvel
