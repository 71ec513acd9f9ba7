/*
 * Checks the bend that shifts vertices by their distance from the camera, and the boxes grown to
 * hold the bent vertices. The first test compares single offsets with worked numbers and shows how
 * a material turns bending on. The second draws random bends, cameras and boxes and tests that no
 * bent point escapes its box.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/gfx/Material.h"
#include "platform/gfx/VertexBend.h"

using namespace quorvel;

namespace {

TEST(VertexBend, OffsetsGrowWithTheSquaredDistanceAheadAndOnlyCurvedMaterialsBend) {
    // The 20 degree pitch must not tilt the frame: ahead stays level at (1, 0, 0).
    const BendFrame frame = bendFrameOf({5, 2, 5}, quatFromEuler({20, 90, 0}));  // looking along +x, pitched down
    EXPECT_NEAR(glm::distance(frame.ahead, Vec3(1, 0, 0)), 0.f, 1e-5f);
    const VertexBend preset{{0, -1}, {0, -1}, {0, -1}};
    // 100 m ahead: 10 m from the squared term, 1 m from the lean.
    EXPECT_NEAR(bendOffset(preset, frame, {105, 0, 5}).y, -11.f, 1e-3f);
    // 10 m to the side, at the camera: the side term alone.
    EXPECT_NEAR(bendOffset(preset, frame, {5, 0, -5}).y, -0.1f, 1e-5f);
    // The first pair is the squared term ahead: 10² * 0.001 * 2 = 0.2, along the frame's right.
    EXPECT_NEAR(glm::length(bendOffset({{2, 0}, {0, 0}, {0, 0}}, frame, {15, 0, 5}) - frame.right * 0.2f), 0.f, 1e-5f);

    Material m;
    m.setVector("_QOffset_cp", {0, -1, 0, 0});
    EXPECT_FALSE(vertexBendOf(m).any());  // Standard does not bend
    m.shader = "Curved";
    EXPECT_EQ(vertexBendOf(m).ahead, Vec2(0, -1));
}

TEST(VertexBend, BentBoundsHoldEveryBentPointOfTheBox) {
    // The fixed seed repeats the same cases on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int round = 0; round < 200; ++round) {
        const VertexBend bend{{u(rng) * 3, u(rng) * 3}, {u(rng) * 3, u(rng) * 3}, {u(rng) * 3, u(rng) * 3}};
        const BendFrame frame = bendFrameOf({u(rng) * 20, 2, u(rng) * 20}, quatFromEuler({u(rng) * 30, u(rng) * 180, 0}));
        const Vec3 centre{u(rng) * 80, u(rng) * 5, u(rng) * 80}, half{std::abs(u(rng)) * 30, 1, std::abs(u(rng)) * 30};
        const Bounds box{centre - half, centre + half};
        Bounds grown = bentBounds(bend, frame, box);
        // A little slack, so that rounding at the faces does not fail a correct box.
        grown.min -= Vec3(1e-3f);
        grown.max += Vec3(1e-3f);
        for (int i = 0; i < 50; ++i) {
            const Vec3 p = centre + half * Vec3(u(rng), u(rng), u(rng));
            ASSERT_TRUE(grown.contains(p + bendOffset(bend, frame, p))) << "round " << round;
        }
    }
}

}  // namespace
