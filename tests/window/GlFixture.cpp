/*
 * Gives the renderer tests one shared window and renderer, together with meshes, draw lists and
 * pixel reading. The first suite to start opens the window; later suites reuse it, and a global
 * test environment deletes both after the last one. Test data flows from MeshData through view()
 * into a RenderList, where meshes, materials and items refer to each other by index, so a mesh
 * must be added before an item that uses it. After a draw, the picture is read back from the
 * window for the checks.
 */
#include "window/GlFixture.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gfx/gl/Bitmap.h"
#include "platform/gfx/gl/RenderSystem.h"

namespace quorvel::test {

GlWindow* GlTest::window_ = nullptr;
GlRenderer* GlTest::renderer_ = nullptr;

DrawMesh MeshData::view() const {
    DrawMesh m;
    // The mesh's address is its identity, so a MeshData must stay where it is while lists made
    // from it are in use.
    m.key = this;
    m.positions = positions;
    m.normals = normals;
    m.uvs = uvs;
    m.indices = indices;
    // Starts inside out, so the first vertex sets both corners; a mesh without vertices keeps this
    // inverted box.
    m.bounds = {Vec3(1e30f), Vec3(-1e30f)};
    for (const Vec3& p : positions) {
        m.bounds.min = glm::min(m.bounds.min, p);
        m.bounds.max = glm::max(m.bounds.max, p);
    }
    return m;
}

MeshData cubeMesh() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Picks an axis that is not parallel to the normal, since the cross product below would
        // otherwise be zero.
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 b = glm::cross(n, a);
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners) {
            // For n = (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1), so corner (-1, -1) lands at
            // (0.5, -0.5, -0.5). Faces share no vertices, as each needs its own normal: 24
            // vertices, 36 indices.
            m.positions.push_back((n + a * c.x + b * c.y) * 0.5f);
            m.normals.push_back(n);
            m.uvs.push_back(c * 0.5f + 0.5f);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    }
    return m;
}

MeshData quadMesh() {
    MeshData m;
    m.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m.normals.assign(4, Vec3(0, 0, -1));
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

namespace {
// One window for the whole program: SDL's video is started once, as in the game.
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The renderer goes first, because releasing GL objects needs the context that belongs to
        // the window.
        delete GlTest::renderer_;
        GlTest::renderer_ = nullptr;
        delete GlTest::window_;
        GlTest::window_ = nullptr;
    }
};
// Registered during static initialisation, ahead of the test run; googletest takes ownership of
// the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);
}  // namespace

void GlTest::SetUpTestSuite() {
    // If the first attempt failed, window_ is set while renderer_ stays null. No second attempt is
    // made, and SetUp then fails each test with its message.
    if (window_) return;
    window_ = new GlWindow();
    GlWindow::Settings s;
    s.width = kWidth;
    s.height = kHeight;
    s.vsync = false;
    const auto opened = window_->open(s);
    ASSERT_EQ(opened.status, GlWindow::OpenStatus::Ok) << opened.message;
    renderer_ = new GlRenderer();
    std::string error;
    ASSERT_TRUE(renderer_->init(builtinShaderDir(), error)) << error;
}

// Empty on purpose: the window has to survive from one suite to the next.
void GlTest::TearDownTestSuite() {}

void GlTest::SetUp() {
    ASSERT_NE(renderer_, nullptr) << "no GL window (run under xvfb-run)";
    ASSERT_EQ(window_->width(), kWidth);
    // Tests switch batching off and may end that way, so it is set again before each one.
    renderer_->setBatching(true);
}

Rgb GlTest::pixel(int x, int y) const {
    unsigned char px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom: y = 0 reads row 179.
    glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

void GlTest::keepShot(const std::string& name) const {
    const char* dir = std::getenv("QUORVEL_TEST_SHOTS");
    std::string error;
    if (dir && !writePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight, pixels(), error))
        ADD_FAILURE() << error;
}

RenderList GlTest::basicList() {
    RenderList list;
    DrawCamera cam;
    cam.position = {0, 0, -5};
    cam.background = {0, 0, 0, 1};
    list.cameras.push_back(cam);
    DrawLight sun;
    sun.direction = {0, 0, 1};
    list.lights.push_back(sun);
    list.environment.ambient = {0, 0, 0, 1};
    return list;
}

std::uint32_t GlTest::addMesh(RenderList& list, const MeshData& mesh) {
    list.meshes.push_back(mesh.view());
    return static_cast<std::uint32_t>(list.meshes.size() - 1);
}

std::uint32_t GlTest::addMaterial(RenderList& list, Colour colour, std::string shader) {
    DrawMaterial m;
    // Identity only; each material its own, as the scene's materials are.
    m.key = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(list.materials.size() + 1));
    m.colour = colour;
    m.shader = std::move(shader);
    m.transparent = colour.a < 1;
    list.materials.push_back(m);
    return static_cast<std::uint32_t>(list.materials.size() - 1);
}

void GlTest::addItem(RenderList& list, std::uint32_t mesh, std::uint32_t material, const Vec3& at, const Vec3& scale) {
    DrawItem item;
    item.mesh = mesh;
    item.material = material;
    item.model = glm::scale(glm::translate(Mat4(1), at), scale);
    // The bounds are worked out once, here. A test that changes item.model later has to renew
    // worldBounds itself, or culling goes by the old place.
    item.worldBounds = list.meshes[mesh].bounds.transformed(item.model);
    list.items.push_back(item);
}

}  // namespace quorvel::test
