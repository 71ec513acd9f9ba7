// Static batching without GL: which items merge, when groups are rebuilt, the
// merged geometry, and the runs a camera draws of a group.
#include <gtest/gtest.h>

#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/gl/BatchPlan.h"
#include "platform/gfx/gl/StaticBatcher.h"

namespace quorvel {
namespace {

const void* keyOf(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }

// Two small meshes (a triangle and a quad) and three materials, the last
// transparent.
struct Scene {
    std::vector<Vec3> triPos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<Vec3> triNormal{{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    std::vector<std::uint32_t> triIndex{0, 1, 2};
    std::vector<Vec3> quadPos{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<std::uint32_t> quadIndex{0, 1, 2, 0, 2, 3};
    std::vector<std::uint32_t> brokenIndex{0, 1, 9};
    RenderList list;

    Scene() {
        DrawMesh tri;
        tri.key = keyOf(100);
        tri.positions = triPos;
        tri.normals = triNormal;
        tri.indices = triIndex;
        DrawMesh quad;
        quad.key = keyOf(101);
        quad.positions = quadPos;
        quad.indices = quadIndex;
        DrawMesh broken = tri;
        broken.key = keyOf(102);
        broken.indices = brokenIndex;
        list.meshes = {tri, quad, broken};
        list.materials.resize(3);
        for (std::size_t m = 0; m < 3; ++m) list.materials[m].key = keyOf(200 + m);
        list.materials[2].transparent = true;
    }
    // Item `key` with mesh and material, placed at x along +X, 10 m in front of the origin.
    void add(std::uintptr_t key, std::uint32_t mesh, std::uint32_t material, float x) {
        DrawItem d;
        d.key = key ? keyOf(key) : nullptr;
        d.mesh = mesh;
        d.material = material;
        d.model = glm::translate(Mat4(1), Vec3(x, 0, 10));
        d.worldBounds = {Vec3(x, 0, 10), Vec3(x + 1, 1, 10)};
        list.items.push_back(d);
    }
    DrawItem* find(std::uintptr_t key) {
        for (DrawItem& d : list.items)
            if (d.key == keyOf(key)) return &d;
        return nullptr;
    }
};

void frames(StaticBatcher& b, const RenderList& list, int n) {
    for (int i = 0; i < n; ++i) b.update(list);
}

TEST(StaticBatcher, MergesSettledOpaqueItemsOfAMaterialWithMoreThanOneMesh) {
    Scene s;
    s.add(1, 0, 0, 0);  // material 0: a triangle and a quad -> merged
    s.add(2, 1, 0, 2);
    s.add(3, 0, 1, 4);  // material 1: triangles only -> instancing does it
    s.add(4, 0, 1, 6);
    s.add(5, 0, 2, 8);  // transparent
    s.add(6, 1, 2, 9);
    s.add(0, 1, 0, 10);  // no key: cannot be followed
    StaticBatcher b;
    b.update(s.list);
    for (const StaticSlot& slot : b.slots()) EXPECT_EQ(slot.group, -1) << "not settled in the first frame";
    frames(b, s.list, StaticBatcher::kSettleFrames);
    ASSERT_EQ(b.active().size(), 1u);
    const std::int32_t expected[] = {0, 0, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < s.list.items.size(); ++i) EXPECT_EQ(b.slots()[i].group, expected[i]) << "item " << i;
    EXPECT_EQ(b.active()[0]->material, 0u);
    EXPECT_EQ(b.rebuilds(), 1u);
    frames(b, s.list, 20);
    EXPECT_EQ(b.rebuilds(), 1u) << "nothing changed";
}

TEST(StaticBatcher, MergedGeometryIsInWorldSpaceWithOffsetIndices) {
    Scene s;
    s.add(1, 0, 0, 0);
    s.add(2, 1, 0, 3);
    // Item 1 turned a quarter about Y and doubled: its normal turns with it, unnormalised as in the shader.
    s.list.items[0].model =
        glm::scale(glm::rotate(glm::translate(Mat4(1), Vec3(0, 0, 10)), glm::radians(90.f), Vec3(0, 1, 0)), Vec3(2));
    StaticBatcher b;
    frames(b, s.list, 1 + StaticBatcher::kSettleFrames);
    ASSERT_EQ(b.active().size(), 1u);
    const StaticGroup& g = *b.active()[0];
    ASSERT_EQ(g.positions.size(), 7u);
    ASSERT_EQ(g.indices.size(), 9u);
    for (std::size_t i = 0; i < s.list.items.size(); ++i) {
        const DrawItem& item = s.list.items[i];
        const StaticGroup::Member& m = g.members[b.slots()[i].member];
        const DrawMesh& mesh = s.list.meshes[item.mesh];
        ASSERT_EQ(m.indexCount, mesh.indices.size());
        for (std::uint32_t k = 0; k < m.indexCount; ++k) {
            const std::uint32_t merged = g.indices[m.firstIndex + k];
            const Vec3 want = Vec3(item.model * Vec4(mesh.positions[mesh.indices[k]], 1));
            EXPECT_LT(glm::length(g.positions[merged] - want), 1e-5f) << "item " << i << " corner " << k;
        }
    }
    const StaticGroup::Member& turned = g.members[b.slots()[0].member];
    EXPECT_LT(glm::length(g.normals[g.indices[turned.firstIndex]] - Vec3(-2, 0, 0)), 1e-5f);
    const StaticGroup::Member& quad = g.members[b.slots()[1].member];
    EXPECT_EQ(g.normals[g.indices[quad.firstIndex]], kUp) << "a mesh without normals gets up, as on its own";
}

TEST(StaticBatcher, MovingItemsDropOutAndWaitLongerEachTime) {
    Scene s;
    for (std::uintptr_t k = 1; k <= 6; ++k) s.add(k, static_cast<std::uint32_t>(k % 2), 0, static_cast<float>(k));
    StaticBatcher b;
    frames(b, s.list, 1 + StaticBatcher::kSettleFrames);
    ASSERT_EQ(b.rebuilds(), 1u);
    const std::uint64_t version = b.active()[0]->version;

    // One item moves every frame: it draws on its own; the group keeps its geometry.
    for (int f = 0; f < 10; ++f) {
        s.find(3)->model = glm::translate(Mat4(1), Vec3(3, 0.1f * static_cast<float>(f + 1), 10));
        b.update(s.list);
        EXPECT_EQ(b.slots()[2].group, -1);
        EXPECT_EQ(b.slots()[0].group, 0);
    }
    EXPECT_EQ(b.rebuilds(), 1u);
    EXPECT_EQ(b.active()[0]->version, version);

    // It stops: merged again (a rebuild) after twice the usual wait.
    int waited = 0;
    while (b.slots()[2].group < 0 && waited < 100) {
        b.update(s.list);
        ++waited;
    }
    EXPECT_EQ(waited, 2 * StaticBatcher::kSettleFrames);
    EXPECT_EQ(b.rebuilds(), 2u);
    EXPECT_NE(b.active()[0]->version, version);

    // A move of one frame, then still again: now four times the wait.
    s.find(3)->model = glm::translate(Mat4(1), Vec3(3, 5, 10));
    waited = 0;
    do {
        b.update(s.list);
        ++waited;
    } while (b.slots()[2].group < 0 && waited < 100);
    EXPECT_EQ(waited, 4 * StaticBatcher::kSettleFrames + 1);
}

TEST(StaticBatcher, GoneItemsAreSkippedUntilHalfTheGroupIsGone) {
    Scene s;
    for (std::uintptr_t k = 1; k <= 8; ++k) s.add(k, static_cast<std::uint32_t>(k % 2), 0, static_cast<float>(k));
    StaticBatcher b;
    frames(b, s.list, 1 + StaticBatcher::kSettleFrames);
    struct Step {
        std::size_t remaining;
        std::uint64_t rebuilds;
    };
    for (Step step : {Step{7, 1}, Step{5, 1}, Step{4, 1}, Step{3, 2}}) {
        s.list.items.resize(step.remaining);
        b.update(s.list);
        EXPECT_EQ(b.rebuilds(), step.rebuilds) << step.remaining << " left";
        for (std::size_t i = 0; i < step.remaining; ++i) EXPECT_EQ(b.slots()[i].group, 0) << i;
    }
    // A new item joins once settled.
    s.add(20, 0, 0, 30);
    frames(b, s.list, 1 + StaticBatcher::kSettleFrames);
    EXPECT_EQ(b.slots().back().group, 0);
    EXPECT_EQ(b.rebuilds(), 3u);
    // Left with one mesh: the group goes, the items draw instanced.
    s.list.items = {s.list.items[1], s.list.items[3]};
    b.update(s.list);
    EXPECT_TRUE(b.active().empty());
}

TEST(StaticBatcher, RepeatedKeysAndBrokenMeshesStayOut) {
    Scene s;
    s.add(1, 0, 0, 0);
    s.add(2, 1, 0, 2);
    s.add(2, 0, 0, 4);  // a second item under key 2
    s.add(3, 2, 0, 6);  // indices past its vertices
    s.add(4, 0, 0, 8);
    StaticBatcher b;
    frames(b, s.list, 10);
    ASSERT_EQ(b.active().size(), 1u);
    const std::int32_t expected[] = {0, -1, -1, -1, 0};
    for (std::size_t i = 0; i < s.list.items.size(); ++i) EXPECT_EQ(b.slots()[i].group, expected[i]) << "item " << i;
    EXPECT_EQ(b.rebuilds(), 1u) << "what is left out does not rebuild the group every frame";
}

// A group of a triangle and nine quads in a row along +X (in space order), all
// in view of a camera looking +Z.
struct RunTest : ::testing::Test {
    Scene s;
    StaticBatcher b;
    DrawCamera camera;
    void SetUp() override {
        for (std::uintptr_t k = 1; k <= 10; ++k) s.add(k, k == 1 ? 0 : 1, 0, static_cast<float>(k) * 2);
        frames(b, s.list, 1 + StaticBatcher::kSettleFrames);
        camera.position = {11, 0.5f, -30};
    }
    BatchPlan plan(std::uint32_t mergeGap) {
        const Mat4 vp = projectionMatrix(camera, 1.f) * viewMatrix(camera);
        BatchOptions o;
        o.mergeGapIndices = mergeGap;
        return planBatches(s.list, Frustum(vp), camera.position, o, &b);
    }
};

TEST_F(RunTest, VisibleMembersDrawAsRunsWithSmallGapsBridged) {
    ASSERT_EQ(b.active().size(), 1u);
    // Items are hidden by moving their bounds behind the camera (the group's geometry stays). Item 1 is the triangle (3
    // indices), the others quads (6).
    struct Case {
        std::vector<std::uintptr_t> hidden;
        std::uint32_t gap;
        std::size_t runs;
        std::uint32_t indices;
    };
    const Case cases[] = {
        {{}, 0, 1, 57},           {{1, 10}, 0, 1, 48},  // the ends
        {{5}, 0, 2, 51},                                // a hole in the middle
        {{5}, 6, 1, 57},                                // a quad-sized hole is bridged
        {{4, 5}, 6, 2, 45},                             // a larger one is not
        {{2, 4, 6, 8}, 0, 5, 33},
    };
    for (const Case& c : cases) {
        const RenderList all = s.list;
        for (std::uintptr_t k : c.hidden) s.find(k)->worldBounds = {Vec3(0, 0, -50), Vec3(1, 1, -49)};
        const BatchPlan p = plan(c.gap);
        s.list = all;
        ASSERT_EQ(p.batches.size(), c.runs) << c.hidden.size() << " hidden, gap " << c.gap;
        std::uint32_t indices = 0, members = 0;
        for (const Batch& run : p.batches) {
            EXPECT_EQ(run.group, 0);
            indices += run.indexCount;
            members += run.count;
        }
        EXPECT_EQ(indices, c.indices) << c.hidden.size() << " hidden, gap " << c.gap;
        EXPECT_EQ(members, 10 - c.hidden.size()) << "the members seen";
        EXPECT_TRUE(p.instances.empty());
    }
}

TEST_F(RunTest, BatchingOffOrNoBatcherDrawsItemsOnTheirOwn) {
    BatchOptions off;
    off.batching = false;
    const Mat4 vp = projectionMatrix(camera, 1.f) * viewMatrix(camera);
    EXPECT_EQ(planBatches(s.list, Frustum(vp), camera.position, off, &b).batches.size(), 10u);
    const BatchPlan without = planBatches(s.list, Frustum(vp), camera.position, BatchOptions{});
    EXPECT_EQ(without.batches.size(), 2u);  // one per mesh
    // Merged runs come first among their material's batches, so it is set once.
    s.add(30, 0, 0, 13);  // not settled yet: instanced, same material
    s.add(31, 0, 1, 13);
    b.update(s.list);
    const BatchPlan mixed = plan(0);
    ASSERT_EQ(mixed.batches.size(), 3u);
    EXPECT_EQ(mixed.batches[0].group, 0);
    EXPECT_EQ(mixed.batches[1].material, 0u);
    EXPECT_EQ(mixed.batches[1].group, -1);
    EXPECT_EQ(mixed.batches[2].material, 1u);
}

}  // namespace
}  // namespace quorvel
