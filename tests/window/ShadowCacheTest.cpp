/*
 * Pins down two decisions about shadow maps: the size chosen from the renderer's name, and whether
 * the map drawn for one frame can be kept for the next. ShadowCache::current answers the second:
 * true if its inputs match those it last took in, else false, and a false answer also takes in the
 * new inputs. The order of calls therefore matters: a new cache says false, the same frame again
 * true, a relevant change false once, then true.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gfx/gl/ShadowCache.h"

using namespace quorvel;

namespace {

TEST(ShadowCache, SoftwareRasterisersGetTheSmallerMap) {
    // One of the 2048 entries also has "LLVM 15.0.6" in its name, so finding "LLVM" alone must not
    // select the smaller map.
    const struct {
        const char* renderer;
        int size;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1024},
        {"softpipe", 1024},
        {"Software Rasterizer", 1024},
        {"Google SwiftShader", 1024},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 2048},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 2048},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", 2048},
        {"", 2048},
    };
    for (const auto& c : cases) EXPECT_EQ(shadowMapSizeFor(c.renderer), c.size) << c.renderer;
}

TEST(ShadowCache, RedrawsWhenACasterOrTheLightChangesOnly) {
    static const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    static const std::vector<std::uint32_t> indices{0, 1, 2};
    RenderList list;
    DrawMesh mesh;
    mesh.key = &positions;
    mesh.positions = positions;
    mesh.indices = indices;
    list.meshes.push_back(mesh);
    list.materials.emplace_back();
    list.items.resize(2);
    list.items[1].castShadows = false;
    // Static, so that lambdas without captures can use it. The new-pose step writes pose after
    // setup has assigned it to palette, and expects a redraw, so palette has to see the write.
    static std::vector<Mat4> pose{Mat4(1), Mat4(1)};
    // A shift of only 0.01 must already force a redraw once a caster bends.
    BendFrame ahead;
    ahead.origin = Vec3(0, 0, 0.01f);

    // Each step: the frame before (the list, then `setup`), then what changes in the next one.
    using Change = std::function<void(RenderList&, Mat4& light, int& size, BendFrame&)>;
    // The trailing auto&... takes the arguments a step leaves alone, so each lambda still fits
    // Change.
    const auto none = [](auto&...) {};
    const auto skinned = [](RenderList& l, auto&...) { l.items[0].palette = pose; };
    const auto bends = [](RenderList& l, auto&...) { l.materials[0].bend.ahead = Vec2(0, -1); };
    const struct {
        const char* what;
        Change setup, change;
        bool redraw;
    } steps[] = {
        {"nothing changed", none, none, false},
        {"a caster moved", none, [](RenderList& l, auto&...) { l.items[0].model = glm::translate(Mat4(1), Vec3(0, 0.01f, 0)); }, true},
        {"an item that casts no shadow moved", none,
         [](RenderList& l, auto&...) { l.items[1].model = glm::translate(Mat4(1), Vec3(5, 0, 0)); }, false},
        {"new geometry under the same mesh", none, [](RenderList& l, auto&...) { l.meshes[0].version = 2; }, true},
        {"another index range", none, [](RenderList& l, auto&...) { l.items[0].indexCount = 3; }, true},
        {"a caster became skinned", none, skinned, true},
        {"a skinned caster took a new pose", skinned,
         [](auto&...) { pose[1] = glm::rotate(Mat4(1), 0.3f, Vec3(0, 0, 1)); }, true},
        {"the light moved", none, [](RenderList&, Mat4& m, auto&...) { m = glm::translate(Mat4(1), Vec3(1, 0, 0)); }, true},
        {"another map size", none, [](RenderList&, Mat4&, int& size, auto&) { size = 2048; }, true},
        {"the camera moved, nothing bends", none, [&](RenderList&, Mat4&, int&, BendFrame& b) { b = ahead; }, false},
        {"a caster's material now bends", none, bends, true},
        {"the camera moved, a caster bends", bends, [&](RenderList&, Mat4&, int&, BendFrame& b) { b = ahead; }, true},
    };
    for (const auto& step : steps) {
        // One step rotates pose, which outlives the step; without this reset, later steps would
        // start from the turned joint.
        pose[1] = Mat4(1);
        RenderList frame = list;
        Mat4 light(1);
        int size = 1024;
        BendFrame bend;
        step.setup(frame, light, size, bend);
        ShadowCache cache;
        EXPECT_FALSE(cache.current(frame, light, size, bend)) << step.what;
        EXPECT_TRUE(cache.current(frame, light, size, bend)) << step.what;
        step.change(frame, light, size, bend);
        EXPECT_EQ(cache.current(frame, light, size, bend), !step.redraw) << step.what;
        EXPECT_TRUE(cache.current(frame, light, size, bend)) << step.what << ": kept once drawn";
    }

    const Mat4 light(1);
    const BendFrame frame;
    ShadowCache cache;
    EXPECT_FALSE(cache.current(list, light, 1024, frame));
    // The inputs stay the same, so only the invalidation can explain the false that follows; that
    // call takes them in again.
    cache.invalidate();
    EXPECT_FALSE(cache.current(list, light, 1024, frame)) << "invalidated";
    EXPECT_TRUE(cache.current(list, light, 1024, frame));
}

}  // namespace
