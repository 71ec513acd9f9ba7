// The seeded placements of the standard workloads keep to the ranges the
// workloads define, and a seed gives the same world twice.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Layouts.h"
#include "platform/core/Random.h"

using namespace quorvel;
using namespace quorvel::workloads;

namespace {

float yawOf(const Quat& q) {
    const Vec3 f = q * kForward;
    return std::atan2(f.x, f.z);
}

TEST(WorkloadLayouts, RaycastSceneAndRaysKeepTheirRanges) {
    Random::seed(7);
    const RaycastScene scene = drawRaycastScene();
    ASSERT_EQ(scene.boxes.size(), 200u);
    ASSERT_EQ(scene.spheres.size(), 50u);
    for (const BoxPlacement& b : scene.boxes) {
        EXPECT_LE(std::abs(b.centre.x), 100);
        EXPECT_LE(std::abs(b.centre.z), 100);
        EXPECT_TRUE(b.centre.y >= 0 && b.centre.y <= 10);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.halfExtents[i] >= 0.5f && b.halfExtents[i] <= 3);
        // Yaw only: the box's up stays up.
        EXPECT_NEAR(glm::dot(b.rotation * kUp, kUp), 1, 1e-5f);
    }
    for (const SpherePlacement& s : scene.spheres) EXPECT_TRUE(s.radius >= 0.5f && s.radius <= 3);
    double meanUp = 0;
    for (int i = 0; i < 1000; ++i) {
        const CastRay r = drawRay();
        EXPECT_NEAR(glm::length(r.direction), 1, 1e-5f);
        EXPECT_TRUE(r.origin.y >= 0 && r.origin.y <= 10);
        meanUp += std::abs(r.direction.y) / 1000;
    }
    // y drawn in ±0.2 against x, z in ±1 before normalising: mostly level rays (about 0.13).
    EXPECT_LT(meanUp, 0.2);
    EXPECT_GT(meanUp, 0.05);
}

TEST(WorkloadLayouts, RigidBoxesFormTwoCentredLayersOfTen) {
    Random::seed(3);
    const auto boxes = drawRigidBoxes();
    ASSERT_EQ(boxes.size(), 200u);
    Vec3 mean(0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const BoxPlacement& b = boxes[i];
        const float layer = i < 100 ? 0.0f : 1.0f;
        EXPECT_TRUE(b.centre.y >= 3 + 2 * layer && b.centre.y <= 3.5f + 2 * layer) << i;
        const float col = static_cast<float>(i % 10), row = static_cast<float>(i / 10 % 10);
        EXPECT_LE(std::abs(b.centre.x - (col - 4.5f) * 1.6f), 0.2f + 1e-5f) << i;
        EXPECT_LE(std::abs(b.centre.z - (row - 4.5f) * 1.6f), 0.2f + 1e-5f) << i;
        EXPECT_EQ(b.halfExtents, Vec3(0.5f));
        // Pitch and roll of at most 0.5 rad each tilt the up axis by at most ~0.7 rad.
        EXPECT_GE(glm::dot(b.rotation * kUp, kUp), std::cos(0.71f)) << i;
        mean += b.centre;
    }
    mean /= 200.0f;
    EXPECT_NEAR(mean.x, 0, 0.05f);
    EXPECT_NEAR(mean.z, 0, 0.05f);
}

TEST(WorkloadLayouts, NavGridBlocksDistinctCellsAndFreePointsAvoidThem) {
    Random::seed(11);
    const NavGrid grid = drawNavGrid(100);
    int blocked = 0;
    for (bool b : grid.blocked) blocked += b ? 1 : 0;
    EXPECT_EQ(blocked, 100);
    // Cell centres map back to their own cells, corners of the ground included.
    for (int cell : {0, NavGrid::kCells - 1, NavGrid::kCells * NavGrid::kCells - 1, 817}) {
        const Vec3 c = grid.cellCentre(cell);
        EXPECT_EQ(grid.isBlocked(c), static_cast<bool>(grid.blocked[static_cast<std::size_t>(cell)])) << cell;
        EXPECT_LE(std::abs(c.x), NavGrid::kHalfSize - NavGrid::kCellSize / 2);
    }
    EXPECT_TRUE(grid.isBlocked(Vec3(NavGrid::kHalfSize + 1, 0, 0)));  // off the ground
    for (int i = 0; i < 2000; ++i) {
        const Vec3 p = grid.drawFreePoint();
        EXPECT_FALSE(grid.isBlocked(p));
        EXPECT_LE(std::abs(p.x), NavGrid::kHalfSize);
        EXPECT_LE(std::abs(p.z), NavGrid::kHalfSize);
    }
}

TEST(WorkloadLayouts, ASeedGivesTheSameWorldTwice) {
    Random::seed(5);
    const RaycastScene a = drawRaycastScene();
    const CastRay ra = drawRay();
    Random::seed(5);
    const RaycastScene b = drawRaycastScene();
    const CastRay rb = drawRay();
    for (std::size_t i = 0; i < a.boxes.size(); ++i) {
        EXPECT_EQ(a.boxes[i].centre, b.boxes[i].centre);
        EXPECT_NEAR(yawOf(a.boxes[i].rotation), yawOf(b.boxes[i].rotation), 0);
    }
    EXPECT_EQ(ra.origin, rb.origin);
    EXPECT_EQ(ra.direction, rb.direction);
}

}  // namespace
