#pragma once
// The placements of the physics and navigation workloads, drawn from the one
// seeded generator in a fixed order so a seed gives the same world everywhere.
#include <vector>

#include "platform/core/Math.h"

namespace quorvel::workloads {

struct BoxPlacement {
    Vec3 centre;
    Vec3 halfExtents;
    Quat rotation;
};
struct SpherePlacement {
    Vec3 centre;
    float radius;
};
struct CastRay {
    Vec3 origin;
    Vec3 direction;  // unit length
};

// raycasts_1000: 200 boxes (half-extents 0.5..3 per axis, random yaw) and 50
// spheres (radius 0.5..3); both at x, z in ±100, y in 0..10.
struct RaycastScene {
    std::vector<BoxPlacement> boxes;
    std::vector<SpherePlacement> spheres;
};
RaycastScene drawRaycastScene();
// One ray from x, z in ±100, y in 0..10 along (±1, ±0.2, ±1) normalised.
CastRay drawRay();

// rigid_200: two layers of a 10 × 10 grid, 1.6 m apart around the origin, at
// y = 3 + 2·layer + 0..0.5, x and z jittered ±0.2, pitch and roll ±0.5 rad, any yaw.
std::vector<BoxPlacement> drawRigidBoxes();

// nav_*: 40 × 40 cells of 5 m over 200 m × 200 m around the origin.
struct NavGrid {
    static constexpr int kCells = 40;
    static constexpr float kCellSize = 5;
    static constexpr float kHalfSize = kCells * kCellSize / 2;
    std::vector<bool> blocked;  // kCells × kCells, row-major (z, then x)
    bool isBlocked(const Vec3& p) const;
    Vec3 cellCentre(int index) const;
    // A uniform point over the ground that is not in a blocked cell.
    Vec3 drawFreePoint() const;
};
// `count` distinct cells blocked.
NavGrid drawNavGrid(int count);

}  // namespace quorvel::workloads
