#pragma once
// A small hidden-size window with a GL context for the renderer tests, and
// helpers to build meshes and read pixels back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/gl/GlRenderer.h"
#include "platform/gfx/gl/GlWindow.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel::test {

struct MeshData {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    DrawMesh view() const;
};

// 1 m cube centred on the origin.
MeshData cubeMesh();
// 1 m square in the XY plane facing -Z (towards a camera at -Z looking +Z).
MeshData quadMesh();

struct Rgb {
    int r, g, b;
};

class GlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 180;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Pixel at (x, y) counted from the top-left, after the last draw.
    Rgb pixel(int x, int y) const;
    std::vector<unsigned char> pixels() const { return window_->readPixels(); }
    // With QUORVEL_TEST_SHOTS=DIR set, writes the last frame to DIR/<name>.png (to look at a failure).
    void keepShot(const std::string& name) const;
    RenderStats draw(const RenderList& list) { return renderer_->draw(list, kWidth, kHeight); }

    // A list with one camera at (0, 0, -5) looking +Z and one white sun shining +Z.
    static RenderList basicList();
    static std::uint32_t addMesh(RenderList& list, const MeshData& mesh);
    static std::uint32_t addMaterial(RenderList& list, Colour colour, std::string shader = "Standard");
    static void addItem(RenderList& list, std::uint32_t mesh, std::uint32_t material, const Vec3& at,
                        const Vec3& scale = Vec3(1));

    static GlWindow* window_;
    static GlRenderer* renderer_;

protected:
};

}  // namespace quorvel::test
