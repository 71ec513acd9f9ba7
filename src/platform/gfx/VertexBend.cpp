#include "platform/gfx/VertexBend.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/gfx/Material.h"

namespace quorvel {

namespace {
struct Range {
    float lo, hi;
};
Range operator+(Range a, Range b) { return {a.lo + b.lo, a.hi + b.hi}; }
// a x^2 + b x over x in r, exactly: its ends, and its turning point when that lies inside.
Range quadratic(Range r, float a, float b) {
    const float atLo = (a * r.lo + b) * r.lo, atHi = (a * r.hi + b) * r.hi;
    Range out{std::min(atLo, atHi), std::max(atLo, atHi)};
    if (a != 0) {
        const float turn = -b / (2 * a);
        if (turn > r.lo && turn < r.hi) {
            const float atTurn = (a * turn + b) * turn;
            out.lo = std::min(out.lo, atTurn);
            out.hi = std::max(out.hi, atTurn);
        }
    }
    return out;
}
}  // namespace

// One pass over the material's vectors (the scene gatherer asks for every material each
// frame): the three names share their first nine letters.
VertexBend vertexBendOf(const Material& m) {
    if (m.shader != "Curved") return {};
    VertexBend b;
    constexpr std::string_view stem = "_QOffset_";
    for (const auto& [name, v] : m.vectors()) {
        if (name.size() != stem.size() + 2 || name.compare(0, stem.size(), stem) != 0) continue;
        const std::string_view tail = std::string_view(name).substr(stem.size());
        if (tail == "cp") b.ahead = Vec2(v);
        else if (tail == "a1") b.side = Vec2(v);
        else if (tail == "l1") b.lean = Vec2(v);
    }
    return b;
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

// The ahead part (squared and lean terms together) is exact over the box's span ahead, and
// so is the side part over its span to the side; only their sum treats the two spans as
// independent, which a box square to the camera is.
Bounds bentBounds(const VertexBend& b, const BendFrame& frame, const Bounds& box) {
    if (!b.any()) return box;
    const Vec3 c = box.center() - frame.origin, h = box.size() * 0.5f;
    const float fc = glm::dot(c, frame.ahead), fh = glm::dot(glm::abs(frame.ahead), h);
    const float sc = glm::dot(c, frame.right), sh = glm::dot(glm::abs(frame.right), h);
    const Range f{fc - fh, fc + fh}, s{sc - sh, sc + sh};
    const auto along = [&](float ahead, float side, float lean) {
        return quadratic(f, ahead * kBendPerSquareMetre, lean * kLeanPerMetre) +
               quadratic(s, side * kBendPerSquareMetre, 0);
    };
    Bounds out = box;
    const Range up = along(b.ahead.y, b.side.y, b.lean.y);
    out.min.y += up.lo;
    out.max.y += up.hi;
    if (b.ahead.x != 0 || b.side.x != 0 || b.lean.x != 0) {
        const Range sideways = along(b.ahead.x, b.side.x, b.lean.x);
        out.min += glm::min(frame.right * sideways.lo, frame.right * sideways.hi);
        out.max += glm::max(frame.right * sideways.lo, frame.right * sideways.hi);
    }
    return out;
}

}  // namespace quorvel
