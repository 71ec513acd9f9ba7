#pragma once
// View frustum planes from a view-projection matrix, for culling boxes.
#include <array>

#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    // False only when the box is certainly outside.
    bool intersects(const Bounds& box) const;

private:
    std::array<Vec4, 6> planes_;  // inside where dot(plane, (p, 1)) >= 0
};

}  // namespace quorvel
