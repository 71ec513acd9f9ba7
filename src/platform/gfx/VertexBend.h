#pragma once
// The curved-world bend, as the Curved shader applies it (assets/shaders/Bend.glsl), for
// the CPU side: culling grows a bent item's box by what the bend can move it. The bend
// moves a world point by the material's offsets from the viewing camera:
//   f = distance ahead (camera forward, flattened), s = distance to the side (right)
//   up   += (cp.y f^2 + a1.y s^2) * kBendPerSquareMetre + l1.y f * kLeanPerMetre
//   side += (cp.x f^2 + a1.x s^2) * kBendPerSquareMetre + l1.x f * kLeanPerMetre
// with cp = "_QOffset_cp", a1 = "_QOffset_a1", l1 = "_QOffset_l1" (x, y of each vec4).
#include "platform/core/Math.h"
#include "platform/gfx/Mesh.h"  // Bounds

namespace quorvel {

class Material;

inline constexpr float kBendPerSquareMetre = 0.001f;
inline constexpr float kLeanPerMetre = 0.01f;

struct VertexBend {
    Vec2 ahead{0};     // "_QOffset_cp": per squared metre ahead
    Vec2 side{0};      // "_QOffset_a1": per squared metre to the side
    Vec2 lean{0};      // "_QOffset_l1": per metre ahead
    bool any() const { return ahead != Vec2(0) || side != Vec2(0) || lean != Vec2(0); }
};

// Where the bend is measured from: the camera's position and its flattened axes.
struct BendFrame {
    Vec3 origin{0};
    Vec3 ahead{0, 0, 1};
    Vec3 right{1, 0, 0};
};

// The bend a material asks for: its offsets when its shader bends ("Curved"), else none.
VertexBend vertexBendOf(const Material& material);
BendFrame bendFrameOf(const Vec3& cameraPosition, const Quat& cameraRotation);
Vec3 bendOffset(const VertexBend& bend, const BendFrame& frame, const Vec3& world);
// `box` grown to hold every bent point of it.
Bounds bentBounds(const VertexBend& bend, const BendFrame& frame, const Bounds& box);

}  // namespace quorvel
