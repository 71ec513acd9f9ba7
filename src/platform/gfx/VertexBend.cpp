/*
 * Computes the curved-world bend on the CPU, for single points and for whole boxes. A material
 * gives the offsets and a camera gives the frame; bendOffset() evaluates the formula at one point,
 * while bentBounds() runs the same formula on ranges of distance to get limits for a box.
 */
#include "platform/gfx/VertexBend.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Material.h"

namespace quorvel {

namespace {
// A closed interval with lo <= hi; the helpers below keep that order.
struct Range {
    float lo, hi;
};
// A negative factor swaps the ends: {1, 3} times -2 is {-6, -2}.
Range scaled(Range r, float k) { return k >= 0 ? Range{r.lo * k, r.hi * k} : Range{r.hi * k, r.lo * k}; }
Range squared(Range r) {
    const float a = r.lo * r.lo, b = r.hi * r.hi;
    // A range that spans zero has its smallest square at 0, not at an end: {-2, 3} gives {0, 9}.
    if (r.lo <= 0 && r.hi >= 0) return {0, std::max(a, b)};
    return {std::min(a, b), std::max(a, b)};
}
Range operator+(Range a, Range b) { return {a.lo + b.lo, a.hi + b.hi}; }
}  // namespace

VertexBend vertexBendOf(const Material& m) {
    if (m.shader != "Curved") return {};
    const auto xy = [&](const char* name) { return Vec2(m.getVector(name)); };
    return {xy("_QOffset_cp"), xy("_QOffset_a1"), xy("_QOffset_l1")};
}

BendFrame bendFrameOf(const Vec3& position, const Quat& rotation) {
    Vec3 ahead = rotation * kForward;
    // Flattened so that pitching the camera does not change the distances the bend is measured by.
    ahead.y = 0;
    // Looking straight down or up: the camera's up vector points the way it faces.
    if (glm::length(ahead) < 1e-4f) ahead = Vec3(rotation * kUp) * Vec3(1, 0, 1);
    // The last fallback keeps normalize() from dividing by a length near zero.
    ahead = glm::length(ahead) < 1e-4f ? kForward : glm::normalize(ahead);
    // A quarter turn of `ahead` in the ground plane: (0, 0, 1) gives (1, 0, 0). It has unit length
    // because `ahead` has.
    return {position, ahead, Vec3(ahead.z, 0, -ahead.x)};
}

Vec3 bendOffset(const VertexBend& b, const BendFrame& frame, const Vec3& world) {
    const Vec3 rel = world - frame.origin;
    const float f = glm::dot(rel, frame.ahead), s = glm::dot(rel, frame.right);
    // An ahead.y of -1 at 100 m ahead gives -1 * 10000 * 0.001, a drop of 10 m; a lean.y of 1
    // there adds 100 * 0.01, a rise of 1 m.
    const Vec2 amount = (b.ahead * (f * f) + b.side * (s * s)) * kBendPerSquareMetre + b.lean * (f * kLeanPerMetre);
    return frame.right * amount.x + kUp * amount.y;
}

Bounds bentBounds(const VertexBend& b, const BendFrame& frame, const Bounds& box) {
    if (!b.any()) return box;
    const Vec3 c = box.center() - frame.origin, h = box.size() * 0.5f;
    // The box's half-extent along a slanted axis: axis (0.6, 0, 0.8) with half size (1, 1, 2)
    // gives 0.6 + 1.6 = 2.2.
    const float fc = glm::dot(c, frame.ahead), fh = glm::dot(glm::abs(frame.ahead), h);
    const float sc = glm::dot(c, frame.right), sh = glm::dot(glm::abs(frame.right), h);
    const Range f{fc - fh, fc + fh}, s{sc - sh, sc + sh};
    // The three terms are bounded separately although they share f, so the result can be wider
    // than the true range but does not cut into it.
    const auto along = [&](float ahead, float side, float lean) {
        return scaled(squared(f), ahead * kBendPerSquareMetre) + scaled(squared(s), side * kBendPerSquareMetre) +
               scaled(f, lean * kLeanPerMetre);
    };
    const Range sideways = along(b.ahead.x, b.side.x, b.lean.x);
    const Range up = along(b.ahead.y, b.side.y, b.lean.y);
    Bounds out = box;
    out.min.y += up.lo;
    out.max.y += up.hi;
    // The components of `right` may be negative, so either end of the range can give the lower
    // corner on an axis.
    out.min += glm::min(frame.right * sideways.lo, frame.right * sideways.hi);
    out.max += glm::max(frame.right * sideways.lo, frame.right * sideways.hi);
    return out;
}

}  // namespace quorvel
