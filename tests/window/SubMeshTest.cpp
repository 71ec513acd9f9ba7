// Meshes of several sub-meshes: one item per sub-mesh with the material of the
// same slot, and static batching merging each slot into its material's group.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/gl/BatchPlan.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/gfx/gl/StaticBatcher.h"
#include "support/TestWorld.h"

namespace quorvel {
namespace {

// A unit quad whose lower-right triangle is sub-mesh 0 and upper-left one sub-mesh 1.
std::shared_ptr<Mesh> twoPartQuad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->subMeshes = {{0, 3}, {3, 3}};
    m->recomputeBounds();
    return m;
}

std::shared_ptr<Material> material(const std::string& name, Colour c) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = c;
    return m;
}

TEST(SubMeshes, EachDrawsWithTheMaterialOfItsSlot) {
    test::TestWorld t;
    auto quad = twoPartQuad();
    auto red = material("Red", {1, 0, 0, 1}), green = material("Green", {0, 1, 0, 1});
    auto* two = t.create("Two")->addComponent<MeshDrawer>();
    two->setMesh(quad);
    two->setSharedMaterial(0, red);
    two->setSharedMaterial(1, green);
    auto* one = t.create("One")->addComponent<MeshDrawer>();  // a slot short: the rest draws with the fallback
    one->setMesh(quad);
    one->setSharedMaterial(0, green);
    auto* box = t.create("Box")->addComponent<MeshDrawer>();  // more slots than sub-meshes: the extra is unused
    box->setSharedMaterial(0, red);
    box->setSharedMaterial(1, green);

    RenderList list;
    gatherScene(t.world(), list);
    ASSERT_EQ(list.items.size(), 5u);
    struct Want {
        const void* key;
        std::uint32_t subMesh, firstIndex, indexCount;
        std::string material;
    };
    const Want wants[] = {{two, 0, 0, 3, "Red"}, {two, 1, 3, 3, "Green"}, {one, 0, 0, 3, "Green"},
                          {one, 1, 3, 3, "Default"}, {box, 0, 0, 36, "Red"}};
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        EXPECT_EQ(d.key, wants[i].key) << i;
        EXPECT_EQ(d.subMesh, wants[i].subMesh) << i;
        EXPECT_EQ(d.firstIndex, wants[i].firstIndex) << i;
        EXPECT_EQ(d.indexCount, wants[i].indexCount) << i;
        EXPECT_EQ(static_cast<const Material*>(list.materials[d.material].key)->name, wants[i].material) << i;
    }
    EXPECT_EQ(list.items[0].mesh, list.items[1].mesh) << "one mesh shared by the sub-mesh items";
}

TEST(SubMeshes, StaticBatchingMergesEachSlotIntoItsMaterial) {
    test::TestWorld t;
    auto quad = twoPartQuad();
    auto red = material("Red", {1, 0, 0, 1}), green = material("Green", {0, 1, 0, 1});
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = t.create("Prop" + std::to_string(i));
        o->setPosition({static_cast<float>(i) * 2, 0, 10});
        auto* r = o->addComponent<MeshDrawer>();
        r->setMesh(quad);
        r->setSharedMaterial(0, red);
        r->setSharedMaterial(1, green);
    }
    auto* crate = t.create("Crate")->addComponent<MeshDrawer>();  // another mesh in red, so red merges
    crate->setSharedMaterial(0, red);
    crate->object().setPosition({0, 3, 10});

    RenderList list;
    gatherScene(t.world(), list);
    StaticBatcher b;
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) b.update(list);
    ASSERT_EQ(b.active().size(), 1u) << "green holds one mesh range only: instancing draws it";
    const StaticGroup& g = *b.active()[0];
    EXPECT_EQ(static_cast<const Material*>(list.materials[g.material].key)->name, "Red");
    ASSERT_EQ(g.members.size(), 4u);
    EXPECT_EQ(g.indices.size(), 3 * 3 + 36u) << "each prop brings its red triangle only";
    EXPECT_EQ(g.positions.size(), 3 * 3 + 24u) << "and only the vertices that triangle uses";
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const bool isGreen = static_cast<const Material*>(list.materials[list.items[i].material].key) == green.get();
        EXPECT_EQ(b.slots()[i].group, isGreen ? -1 : 0) << i;
    }
    // Every merged red triangle is a prop's lower-right half, in world space.
    for (std::size_t k = 0; k < g.indices.size(); k += 3) {
        const Vec3 a = g.positions[g.indices[k]], c = g.positions[g.indices[k + 2]];
        if (a.y > 2) continue;  // the crate
        EXPECT_FLOAT_EQ(a.z, 10);
        EXPECT_FLOAT_EQ(c.y - a.y, 1) << "the third corner is the top-right one";
    }

    // The plan: one run for the red group and one instanced call of the three green halves.
    const Mat4 viewProj = glm::perspectiveLH_NO(glm::radians(90.f), 1.f, 0.1f, 100.f);
    const BatchPlan plan = planBatches(list, Frustum(viewProj), Vec3(0), {}, &b);
    ASSERT_EQ(plan.batches.size(), 2u);
    EXPECT_GE(plan.batches[0].group, 0);
    EXPECT_EQ(plan.batches[1].count, 3u);
    EXPECT_EQ(plan.batches[1].firstIndex, 3u);
    EXPECT_EQ(plan.batches[1].indexCount, 3u);
}

}  // namespace
}  // namespace quorvel
