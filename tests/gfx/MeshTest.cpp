/*
 * Checks mesh geometry by measuring it: sizes, enclosed volume, winding and index ranges rather
 * than stored vertex lists. The built-in shapes come first, since the later tests use the box as a
 * known part for combining. A quad split into two sub-meshes then serves the tests of ranges, of
 * combining by slot and of joint bounds. The last tests cover boxes under a transform, once
 * through a scene object and once against a brute-force result.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshDrawer.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct PrimitiveCase {
    Primitive kind;
    Vec3 size;
    // Chooses the winding test: a closed shape must have a positive volume, while a flat one
    // encloses none and is compared with its normals.
    bool closed;
};

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Signed volume of a closed mesh: positive when every triangle faces outwards.
float signedVolume(const Mesh& m) {
    float v = 0;
    // Each triangle forms a tetrahedron with the origin, of signed volume a · (b × c) / 6. Over a
    // closed surface the parts outside the shape cancel, so the sum does not depend on where the
    // mesh stands. The i + 2 bound skips an incomplete triangle at the end.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        v += glm::dot(m.positions[m.indices[i]], glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]])) / 6;
    return v;
}

TEST_P(Primitives, HaveTheirSizeValidIndicesAndOutwardFaces) {
    const auto& c = GetParam();
    const Mesh& m = Mesh::primitive(c.kind);
    ASSERT_GT(m.triangleCount(), 0u);
    EXPECT_NEAR(glm::length(m.bounds.size() - c.size), 0, 1e-4);
    EXPECT_EQ(m.normals.size(), m.positions.size());
    EXPECT_EQ(m.uvs.size(), m.positions.size());
    // This has to stop the test on a bad index, because the code below uses the indices to read
    // positions without a check.
    for (auto i : m.indices) ASSERT_LT(i, m.positions.size());
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1, 1e-4);
    if (c.closed) {
        EXPECT_GT(signedVolume(m), 0) << "triangles wound inwards";
    } else {
        // Flat ones: every triangle faces along the stored normal.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], d = m.positions[m.indices[i + 2]];
            // The cross product of two edges points to the side from which the corners run
            // anticlockwise. A positive dot product means that side agrees with the stored normal.
            ASSERT_GT(glm::dot(glm::cross(b - a, d - a), m.normals[m.indices[i]]), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, Primitives,
                         ::testing::Values(PrimitiveCase{Primitive::Box, {1, 1, 1}, true},
                                           PrimitiveCase{Primitive::Sphere, {1, 1, 1}, true},
                                           PrimitiveCase{Primitive::Capsule, {1, 2, 1}, true},
                                           PrimitiveCase{Primitive::Cylinder, {1, 2, 1}, true},
                                           PrimitiveCase{Primitive::Plane, {10, 0, 10}, false},
                                           PrimitiveCase{Primitive::Quad, {1, 1, 0}, false}));

TEST(Mesh, VolumesAreThoseOfTheShapes) {
    EXPECT_NEAR(signedVolume(Mesh::primitive(Primitive::Box)), 1.0, 1e-4);
    // The radius is 0.5, so r³ is 0.125 and the volume about 0.524. The cylinder below has r² =
    // 0.25 and height 2, about 1.571. Flat facets lie inside the round surface, hence the wider
    // tolerance.
    EXPECT_NEAR(signedVolume(Mesh::primitive(Primitive::Sphere)), 4.0 / 3 * 3.14159 * 0.125, 0.02) << "facets lose a little";
    EXPECT_NEAR(signedVolume(Mesh::primitive(Primitive::Cylinder)), 3.14159 * 0.25 * 2, 0.02);
}

TEST(Mesh, CombineMovesPartsAndOffsetsIndices) {
    const Mesh& box = Mesh::primitive(Primitive::Box);
    // The box reaches 0.5 each way from its centre. The first part spans x from -2.5 to -1.5. The
    // second is scaled before it is moved, so it stays centred on 2 and spans 1 to 3, with its top
    // at y = 1. Its volume is 2³ = 8, next to 1 for the first.
    const Mesh m = Mesh::combine({{&box, glm::translate(Mat4(1), Vec3(-2, 0, 0))},
                                  {&box, glm::scale(glm::translate(Mat4(1), Vec3(2, 0, 0)), Vec3(2))}});
    EXPECT_EQ(m.positions.size(), box.positions.size() * 2);
    EXPECT_EQ(m.triangleCount(), box.triangleCount() * 2);
    EXPECT_NEAR(m.bounds.min.x, -2.5, 1e-5);
    EXPECT_NEAR(m.bounds.max.x, 3, 1e-5);
    EXPECT_NEAR(m.bounds.max.y, 1, 1e-5);
    EXPECT_NEAR(signedVolume(m), 1 + 8, 1e-3);
}

TEST(Mesh, CombineCopesWithMeshesMadeByCodeWithoutNormals) {
    Mesh bare;
    bare.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bare.indices = {0, 1, 2, 0, 1, 7};  // the second triangle points past the vertices
    // Normals are filled in, one for each of the three vertices. The triangle that uses index 7 is
    // dropped whole, so the result holds no index past its vertices.
    const Mesh m = Mesh::combine({{&bare, Mat4(1)}});
    EXPECT_EQ(m.normals.size(), 3u);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

// A quad whose two triangles are two sub-meshes.
Mesh twoPartQuad() {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    // Each entry is a first index and an index count, so the two triangles take indices 0 to 2 and
    // 3 to 5.
    m.subMeshes = {{0, 3}, {3, 3}};
    m.recomputeBounds();
    return m;
}

TEST(Mesh, SubMeshRangesAreClampedToTheIndices) {
    Mesh m = twoPartQuad();
    m.subMeshes.push_back({4, 10});   // runs past the end
    m.subMeshes.push_back({50, 3});  // starts past it
    // There are six indices. {4, 10} is cut to the two that remain, and a range starting at 50
    // becomes an empty one at 6. Slot 9 does not exist and gives the same empty range, so a caller
    // can loop over the result without checking the slot first.
    const std::pair<std::size_t, SubMesh> cases[] = {{0, {0, 3}}, {1, {3, 3}}, {2, {4, 2}}, {3, {6, 0}}, {9, {6, 0}}};
    for (const auto& [i, want] : cases) {
        EXPECT_EQ(m.subMesh(i).firstIndex, want.firstIndex) << i;
        EXPECT_EQ(m.subMesh(i).indexCount, want.indexCount) << i;
    }
    const Mesh& box = Mesh::primitive(Primitive::Box);
    // A mesh with no split counts as one sub-mesh that covers all its indices, and the next slot
    // is empty.
    EXPECT_EQ(box.subMeshCount(), 1u);
    EXPECT_EQ(box.subMesh(0).indexCount, box.indices.size());
    EXPECT_EQ(box.subMesh(1).indexCount, 0u);
}

TEST(Mesh, CombineKeepsEachSubMeshTogetherAcrossParts) {
    const Mesh quad = twoPartQuad();
    const Mesh& box = Mesh::primitive(Primitive::Box);  // one sub-mesh: joins slot 0
    const Mesh m = Mesh::combine({{&quad, Mat4(1)}, {&box, glm::translate(Mat4(1), Vec3(5, 0, 0))},
                                  {&quad, glm::translate(Mat4(1), Vec3(0, 0, 3))}});
    ASSERT_EQ(m.subMeshCount(), 2u);
    // Slot 0 gathers one triangle from each quad and the whole box. Slot 1 must follow directly
    // after it, so each slot can be drawn as one index range.
    EXPECT_EQ(m.subMesh(0).indexCount, 3 + box.indices.size() + 3);
    EXPECT_EQ(m.subMesh(1).indexCount, 6u);
    EXPECT_EQ(m.subMesh(1).firstIndex, m.subMesh(0).indexCount);
    // Slot 1 holds the second triangle of both quads, nothing of the box.
    const SubMesh second = m.subMesh(1);
    for (std::uint32_t i = second.firstIndex; i < second.firstIndex + second.indexCount; ++i) {
        const Vec3 p = m.positions[m.indices[i]];
        EXPECT_LT(p.x, 1.5f);
        // The second triangle has the corners (0,0), (1,1) and (0,1). The corner (1,0) belongs to
        // the first alone and is the one this condition rejects. The box starts at x = 4.5, so the
        // check above rules it out.
        EXPECT_TRUE(p.y > 0.5f || p.x < 0.5f) << "a vertex of the first triangle's half";
    }
    EXPECT_EQ(Mesh::combine({{&box, Mat4(1)}}).subMeshes.size(), 0u) << "single-slot meshes stay unsplit";
}

TEST(Mesh, JointBoundsHoldTheVerticesEachJointMoves) {
    Mesh strip = twoPartQuad();
    strip.joints = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 0, 0}};
    // Unused places hold joint 0 with weight 0. They must not count, or joint 0 would also take in
    // the upper vertices and its max would not stay at y = 0. The last vertex is shared by joints
    // 1 and 2 and so widens both boxes.
    strip.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    strip.recomputeJointBounds(4);
    ASSERT_EQ(strip.jointBounds.size(), 4u);
    EXPECT_EQ(strip.jointBounds[0].max, Vec3(1, 0, 0));
    EXPECT_EQ(strip.jointBounds[1].min, Vec3(0, 1, 0));
    EXPECT_EQ(strip.jointBounds[1].max, Vec3(1, 1, 0));
    EXPECT_EQ(strip.jointBounds[2].min, Vec3(0, 1, 0)) << "a joint of weight 0.5 still moves the vertex";
    EXPECT_EQ(strip.jointBounds[3].size(), Vec3(0)) << "an unused joint";
}

TEST(MeshDrawer, BoundsFollowTheObjectAndCustomMesh) {
    TestWorld t;
    SceneObject* o = t.create("Crate");
    auto* r = o->addComponent<MeshDrawer>();
    o->setPosition({10, 0, 0});
    o->setLocalScale({2, 4, 2});
    // The quarter turn swaps x and z, which both have scale 2, so the box is still 2 wide and 4
    // high. The plane below measures 10 * 2 = 20.
    o->setEuler({0, 90, 0});
    const Bounds b = r->bounds();
    EXPECT_NEAR(b.center().x, 10, 1e-4);
    EXPECT_NEAR(b.size().x, 2, 1e-4);
    EXPECT_NEAR(b.size().y, 4, 1e-4);
    r->mesh = Primitive::Plane;
    EXPECT_NEAR(r->bounds().size().z, 20, 1e-4);
    auto custom = std::make_shared<Mesh>(Mesh::combine({{&Mesh::primitive(Primitive::Box), Mat4(1)}}));
    // A custom mesh takes the place of the chosen primitive, so the depth falls from the plane's
    // 20 to the box's 1 * 2 = 2.
    r->setMesh(custom);
    EXPECT_NEAR(r->bounds().size().z, 2, 1e-4);
}

}  // namespace

// The moved box is the box around all eight moved corners, whatever the matrix turns or mirrors.
TEST(Bounds, TransformedIsTheBoxAroundTheMovedCorners) {
    const Bounds box{{-1, 0, 2}, {3, 0.5f, 2.5f}};
    // The turned and mirrored cases matter most: there the old min and max corners no longer give
    // the new ones, so moving just those two would fail.
    const Mat4 matrices[] = {
        Mat4(1),
        glm::translate(Mat4(1), Vec3(4, -2, 7)),
        glm::rotate(Mat4(1), glm::radians(45.f), Vec3(0, 1, 0)),
        glm::rotate(glm::scale(Mat4(1), Vec3(2, -0.5f, 3)), glm::radians(-70.f), glm::normalize(Vec3(1, 2, 3))),
        glm::translate(glm::scale(Mat4(1), Vec3(-1, 1, 1)), Vec3(1, 1, 1)),
    };
    for (const Mat4& m : matrices) {
        Vec3 lo(INFINITY), hi(-INFINITY);
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose min or max for x, y and z. For example i = 5 takes max x,
            // min y and max z.
            const Vec3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                              (i & 4) ? box.max.z : box.min.z};
            const Vec3 p = Vec3(m * Vec4(corner, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Bounds moved = box.transformed(m);
        EXPECT_LT(glm::length(moved.min - lo), 1e-5f);
        EXPECT_LT(glm::length(moved.max - hi), 1e-5f);
    }
}
