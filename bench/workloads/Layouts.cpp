/*
 * Turns random numbers into plain placement data: boxes, spheres, rays and a grid of blocked
 * cells. No world is touched here; the workloads make objects from the returned values. The
 * functions share the state of Random, so adding, dropping or swapping a draw changes what later
 * draws give for the same seed. Loops that reject a value and draw again also use up numbers. The
 * grid's functions agree on one cell index, z cell times kCells plus x cell.
 */
#include "Layouts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"

namespace quorvel::workloads {
namespace {

constexpr float kPi = 3.14159265358979f;

// The quaternion product applies right to left: roll first, then pitch, then yaw about kUp.
Quat yawPitchRoll(float yaw, float pitch, float roll) {
    return glm::angleAxis(yaw, kUp) * glm::angleAxis(pitch, kRight) * glm::angleAxis(roll, kForward);
}

// Named locals fix the order of the draws as x, y, z, which the arguments of an ordinary call
// would not.
Vec3 drawPlacement() {
    const float x = Random::range(-100.0f, 100.0f);
    const float y = Random::range(0.0f, 10.0f);
    const float z = Random::range(-100.0f, 100.0f);
    return {x, y, z};
}

}  // namespace

RaycastScene drawRaycastScene() {
    RaycastScene scene;
    for (int i = 0; i < 200; ++i) {
        BoxPlacement b;
        b.centre = drawPlacement();
        const float hx = Random::range(0.5f, 3.0f);
        const float hy = Random::range(0.5f, 3.0f);
        const float hz = Random::range(0.5f, 3.0f);
        b.halfExtents = {hx, hy, hz};
        b.rotation = yawPitchRoll(Random::range(0.0f, 2 * kPi), 0, 0);
        scene.boxes.push_back(b);
    }
    for (int i = 0; i < 50; ++i) {
        SpherePlacement s;
        s.centre = drawPlacement();
        s.radius = Random::range(0.5f, 3.0f);
        scene.spheres.push_back(s);
    }
    return scene;
}

CastRay drawRay() {
    CastRay r;
    r.origin = drawPlacement();
    for (;;) {
        const float x = Random::range(-1.0f, 1.0f);
        const float y = Random::range(-0.2f, 0.2f);
        const float z = Random::range(-1.0f, 1.0f);
        const Vec3 d(x, y, z);
        const float len = glm::length(d);
        // A near-zero vector has no usable direction and would make the division blow up, so it is
        // drawn again. The ±0.2 limit on y holds before normalising only: (0.1, 0.2, 0.1) has
        // length about 0.245 and ends with y near 0.82.
        if (len > 1e-4f) {
            r.direction = d / len;
            return r;
        }
    }
}

std::vector<BoxPlacement> drawRigidBoxes() {
    std::vector<BoxPlacement> boxes;
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col) {
                BoxPlacement b;
                const float jx = Random::range(-0.2f, 0.2f);
                const float jz = Random::range(-0.2f, 0.2f);
                const float lift = Random::range(0.0f, 0.5f);
                // Subtracting 4.5 centres ten columns on the origin: column 0 lies at -7.2 and
                // column 9 at 7.2, before jitter. Layer 0 starts at y 3 to 3.5, layer 1 at 5 to
                // 5.5.
                b.centre = {(static_cast<float>(col) - 4.5f) * 1.6f + jx, 3.0f + 2.0f * static_cast<float>(layer) + lift,
                            (static_cast<float>(row) - 4.5f) * 1.6f + jz};
                b.halfExtents = Vec3(0.5f);
                // Drawn as pitch, roll, yaw although passed as yaw, pitch, roll; matching the two
                // orders would change the world of a seed.
                const float pitch = Random::range(-0.5f, 0.5f);
                const float roll = Random::range(-0.5f, 0.5f);
                const float yaw = Random::range(0.0f, 2 * kPi);
                b.rotation = yawPitchRoll(yaw, pitch, roll);
                boxes.push_back(b);
            }
    return boxes;
}

// Height is ignored, and a point off the grid counts as blocked. Rounding down matters below zero:
// x = -102 gives -0.4, which a bare cast would turn into cell 0. For x = 12, z = -97 the cells are
// 22 and 0, so index 22.
bool NavGrid::isBlocked(const Vec3& p) const {
    const int cx = static_cast<int>(std::floor((p.x + kHalfSize) / kCellSize));
    const int cz = static_cast<int>(std::floor((p.z + kHalfSize) / kCellSize));
    if (cx < 0 || cz < 0 || cx >= kCells || cz >= kCells) return true;
    return blocked[static_cast<std::size_t>(cz * kCells + cx)];
}

// The inverse of the index in isBlocked: 22 gives x = -100 + 22.5 * 5 = 12.5 and z = -97.5, at
// ground height.
Vec3 NavGrid::cellCentre(int index) const {
    const int cx = index % kCells;
    const int cz = index / kCells;
    return {-kHalfSize + (static_cast<float>(cx) + 0.5f) * kCellSize, 0,
            -kHalfSize + (static_cast<float>(cz) + 0.5f) * kCellSize};
}

// Needs at least one free cell, or the loop never ends.
Vec3 NavGrid::drawFreePoint() const {
    for (;;) {
        const float x = Random::range(-kHalfSize, kHalfSize);
        const float z = Random::range(-kHalfSize, kHalfSize);
        const Vec3 p(x, 0, z);
        if (!isBlocked(p)) return p;
    }
}

NavGrid drawNavGrid(int count) {
    NavGrid grid;
    grid.blocked.assign(NavGrid::kCells * NavGrid::kCells, false);
    const int cells = NavGrid::kCells * NavGrid::kCells;
    // Without the upper limit, a count above 1,600 would leave the loop below searching for free
    // cells for ever.
    count = std::clamp(count, 0, cells);
    for (int placed = 0; placed < count;) {
        const auto cell = static_cast<std::size_t>(Random::range(0, cells));
        // A cell already blocked does not count as placed, which keeps the cells distinct.
        if (grid.blocked[cell]) continue;
        grid.blocked[cell] = true;
        ++placed;
    }
    return grid;
}

}  // namespace quorvel::workloads
