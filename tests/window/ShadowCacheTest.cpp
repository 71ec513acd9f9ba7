/*
 * Checks how the shadow map's size is chosen from the renderer string, and when a rendered map can
 * be reused. A digest is taken of the draw list, light matrix and map size; the cache then
 * compares it with the one it last saw. Each digest check changes one input and compares the
 * result with an unchanged baseline.
 */
#include <gtest/gtest.h>

#include "platform/gfx/gl/ShadowCache.h"

using namespace quorvel;

namespace {

// The AMD string contains "LLVM" yet expects 2048, so matching that word alone would wrongly
// shrink the map on a hardware driver. An empty renderer string also gets 2048.
TEST(ShadowCache, SoftwareRasterisersGetTheSmallerMap) {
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

TEST(ShadowCache, DigestFollowsCastersAndTheLightOnly) {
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
    const Mat4 light(1);
    const std::uint64_t base = shadowDigest(list, light, 1024);
    EXPECT_EQ(shadowDigest(list, light, 1024), base);

    RenderList moved = list;
    moved.items[0].model = glm::translate(Mat4(1), Vec3(0, 0.01f, 0));
    EXPECT_NE(shadowDigest(moved, light, 1024), base) << "a caster moved";
    RenderList other = list;
    other.items[1].model = glm::translate(Mat4(1), Vec3(5, 0, 0));
    EXPECT_EQ(shadowDigest(other, light, 1024), base) << "an item that casts no shadow moved";
    RenderList reshaped = list;
    // The key and vertex data stay the same here, so the version number alone must change the
    // digest.
    reshaped.meshes[0].version = 2;
    EXPECT_NE(shadowDigest(reshaped, light, 1024), base) << "new geometry under the same mesh";
    static std::vector<Mat4> pose{Mat4(1), Mat4(1)};
    RenderList skinned = list;
    skinned.items[0].palette = pose;
    const std::uint64_t posed = shadowDigest(skinned, light, 1024);
    // Edits the matrices in place without assigning the palette again, so the digest must follow
    // the current contents that skinned.items[0] refers to.
    pose[1] = glm::rotate(Mat4(1), 0.3f, Vec3(0, 0, 1));
    EXPECT_NE(shadowDigest(skinned, light, 1024), posed) << "a skinned caster took a new pose";
    EXPECT_NE(shadowDigest(list, glm::translate(Mat4(1), Vec3(1, 0, 0)), 1024), base) << "the light moved";
    EXPECT_NE(shadowDigest(list, light, 2048), base) << "another map size";

    ShadowCache cache;
    // Asking also records the digest: the first call misses, the second matches, and invalidate
    // makes the same digest miss again.
    EXPECT_FALSE(cache.current(base));
    EXPECT_TRUE(cache.current(base));
    cache.invalidate();
    EXPECT_FALSE(cache.current(base));
}

}  // namespace
