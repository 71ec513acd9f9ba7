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

// Where the box lies square to the camera its spans ahead and to the side are exact, so the
// grown box reaches no further than its bent points do; behind the camera the lean lifts
// what the squared term lowers, and the two must not be bounded apart.
TEST(VertexBend, BentBoundsAreTheBentPointsOwnWhereTheBoxIsSquareToTheCamera) {
    const VertexBend preset{{0, -1}, {0, -1}, {0, -1}};
    const BendFrame frame = bendFrameOf({0, 2, 0}, quatFromEuler({15, 0, 0}));  // along +z
    struct Case {
        const char* where;
        Vec3 centre, half;
    };
    const Case cases[] = {
        {"behind, where the lean lifts", {0, 0, -5}, {2, 1, 5}},
        {"straddling the camera", {3, 0, 2}, {4, 1, 6}},
        {"far ahead and aside", {-20, 1, 70}, {6, 2, 10}},
    };
    for (const Case& c : cases) {
        const Bounds box{c.centre - c.half, c.centre + c.half};
        const Bounds grown = bentBounds(preset, frame, box);
        float lo = 1e9f, hi = -1e9f;
        constexpr int kSteps = 40;
        for (int i = 0; i <= kSteps; ++i)
            for (int k = 0; k <= kSteps; ++k)
                for (float y : {box.min.y, box.max.y}) {
                    const Vec3 p{box.min.x + (box.max.x - box.min.x) * static_cast<float>(i) / kSteps, y,
                                 box.min.z + (box.max.z - box.min.z) * static_cast<float>(k) / kSteps};
                    const float bent = p.y + bendOffset(preset, frame, p).y;
                    lo = std::min(lo, bent);
                    hi = std::max(hi, bent);
                }
        EXPECT_NEAR(grown.min.y, lo, 1e-3f) << c.where;
        EXPECT_NEAR(grown.max.y, hi, 1e-3f) << c.where;
        EXPECT_EQ(grown.min.x, box.min.x) << c.where << ": no sideways bend, no sideways growth";
        EXPECT_EQ(grown.max.z, box.max.z) << c.where;
    }
}

}  // namespace
