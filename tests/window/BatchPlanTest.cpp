// Draw planning without GL: culling, grouping by material and mesh, transparent order.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/gfx/gl/BatchPlan.h"
#include "platform/gfx/gl/GlyphAtlas.h"
#include "platform/gfx/gl/SdlKeys.h"

namespace quorvel {
namespace {

// The item is a 1 m box around `at`, placed through its world bounds alone; its model matrix keeps
// the default.
DrawItem itemAt(std::uint32_t mesh, std::uint32_t material, const Vec3& at, bool shadows = true) {
    DrawItem d;
    d.mesh = mesh;
    d.material = material;
    d.worldBounds = {at - Vec3(0.5f), at + Vec3(0.5f)};
    d.castShadows = shadows;
    return d;
}

struct PlanTest : ::testing::Test {
    RenderList list;
    DrawCamera camera;  // at the origin looking +Z
    // Valid indices are meshes 0 and 1 and materials 0 to 2, with material 2 the transparent one.
    // The tests below choose their items by these numbers.
    void SetUp() override {
        list.meshes.resize(2);
        list.materials.resize(3);
        list.materials[2].transparent = true;
    }
    BatchPlan plan(BatchOptions options = {}) {
        // The frustum comes from the same camera whose position is passed on for the distance
        // order, so culling and sorting agree on the viewpoint.
        const Mat4 vp = projectionMatrix(camera, 16.f / 9.f) * viewMatrix(camera);
        return planBatches(list, Frustum(vp), camera.position, options);
    }
};

TEST_F(PlanTest, FrustumKeepsWhatTheCameraSees) {
    struct Case {
        Vec3 at;
        bool seen;
    };
    const Case cases[] = {
        {{0, 0, 10}, true},     {{0, 0, -10}, false},  // behind
        {{30, 0, 10}, false},   {{-30, 0, 10}, false},  // beside
        {{0, 30, 10}, false},   {{0, 0, 2000}, false},  // above, past the far plane
        {{0, 0, 0.2f}, true},   {{10.5f, 0, 10}, true}, // straddles the near plane, the side edge
    };
    for (const Case& c : cases) {
        // The list is replaced for each case, so one item is either the single batch or the single
        // culled count.
        list.items = {itemAt(0, 0, c.at)};
        const BatchPlan p = plan();
        EXPECT_EQ(p.batches.size(), c.seen ? 1u : 0u) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_EQ(p.culled, c.seen ? 0u : 1u);
    }
}

TEST_F(PlanTest, OpaqueGroupsByMaterialThenMeshAndTransparentRunsBackToFront) {
    list.items = {itemAt(1, 0, {0, 0, 5}),  itemAt(0, 1, {0, 0, 6}), itemAt(0, 0, {0, 0, 7}),
                  itemAt(1, 0, {1, 0, 5}), itemAt(0, 2, {0, 0, 4}), itemAt(0, 2, {0, 0, 9}),
                  itemAt(1, 2, {0, 0, 8})};
    const BatchPlan on = plan();
    // Seven items make six batches, because items 0 and 3 are the one pair that can be joined:
    // three opaque batches come first, then three transparent ones.
    ASSERT_EQ(on.batches.size(), 6u);
    // material 0: mesh 0 (item 2), mesh 1 (items 0, 3); material 1: item 1.
    EXPECT_EQ(on.batches[0].material, 0u);
    EXPECT_EQ(on.batches[0].mesh, 0u);
    EXPECT_EQ(on.batches[1].count, 2u);
    EXPECT_EQ(on.batches[2].material, 1u);
    // Transparent, farthest first; items 5 and 4 share material and mesh but 6 lies between them.
    EXPECT_TRUE(on.batches[3].transparent);
    // Distances from the camera at the origin are 9, 8 and 4, so the order is items 5, 6, 4.
    // Joining 5 with 4 would draw one of them on the wrong side of 6.
    EXPECT_EQ(on.instances[on.batches[3].first], 5u);
    EXPECT_EQ(on.instances[on.batches[4].first], 6u);
    EXPECT_EQ(on.instances[on.batches[5].first], 4u);

    // The bare false sets the first member of BatchOptions, so this call depends on the order of
    // members there.
    const BatchPlan off = plan({false});
    EXPECT_EQ(off.batches.size(), list.items.size());
    for (const Batch& b : off.batches) EXPECT_EQ(b.count, 1u);
}

TEST_F(PlanTest, ShadowPassAndInstanceLimit) {
    // Even values of i cast shadows: 0, 2, 4, 6 and 8, five of the ten.
    for (int i = 0; i < 10; ++i) list.items.push_back(itemAt(0, 0, {0, 0, 5.f + static_cast<float>(i)}, i % 2 == 0));
    // This one casts shadows by default, so it is skipTransparent that keeps it out.
    list.items.push_back(itemAt(0, 2, {0, 0, 5}));
    BatchOptions shadow;
    shadow.shadowCastersOnly = true;
    shadow.skipTransparent = true;
    shadow.maxInstances = 2;
    const BatchPlan p = plan(shadow);
    EXPECT_EQ(p.instances.size(), 5u);  // the casters, no transparent
    EXPECT_EQ(p.batches.size(), 3u);    // 2 + 2 + 1
}

TEST_F(PlanTest, BrokenIndicesAreSkipped) {
    // Mesh 7 of 2 and material 9 of 3 do not exist; the last item shows that a bad neighbour does
    // not stop a good one.
    list.items = {itemAt(7, 0, {0, 0, 5}), itemAt(0, 9, {0, 0, 5}), itemAt(0, 0, {0, 0, 5})};
    EXPECT_EQ(plan().instances.size(), 1u);
}

TEST(SdlKeys, MapToInputNames) {
    EXPECT_EQ(inputKeyName(SDLK_ESCAPE), "Escape");
    EXPECT_EQ(inputKeyName(SDLK_AC_BACK), "Escape");
    EXPECT_EQ(inputKeyName(SDLK_LSHIFT), "LeftShift");
    EXPECT_EQ(inputKeyName(SDLK_w), "W");
    EXPECT_EQ(inputKeyName(SDLK_F11), "");
    EXPECT_EQ(inputMouseButtonName(SDL_BUTTON_LEFT), "Mouse0");
    // SDL numbers the buttons left 1, middle 2, right 3, so the name is not simply the SDL number
    // less one.
    EXPECT_EQ(inputMouseButtonName(SDL_BUTTON_RIGHT), "Mouse1");
    EXPECT_EQ(inputMouseButtonName(SDL_BUTTON_MIDDLE), "");
}

TEST(Utf8, CodePointsAndMalformedBytes) {
    struct Case {
        std::string text;
        std::u32string want;
    };
    // The literals are split after a hex escape because "\xFFa" would be read as one longer
    // escape. A cut-off sequence gives a single '?', and the letter after it is kept.
    const Case cases[] = {{"Ab", U"Ab"}, {"\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9"}, {"\xE2\x82\xAC", U"\u20ac"},
                          {"\xFF" "a", U"?a"}, {"\xC3", U"?"}, {"\xE2\x82" "a", U"?a"}};
    for (const Case& c : cases) {
        std::u32string got;
        // nextCodePoint moves i itself; it has to pass at least one byte even on malformed text,
        // or this loop would not end.
        for (std::size_t i = 0; i < c.text.size();) got.push_back(nextCodePoint(c.text, i));
        EXPECT_EQ(got, c.want) << c.text;
    }
}

}  // namespace
}  // namespace quorvel
