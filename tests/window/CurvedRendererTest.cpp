// The curved-world shader: bends as its CPU mirror says, in the view and in the shadow
// pass, and culling keeps what the bend brings into view.
#include "platform/gfx/VertexBend.h"
#include "window/GlFixture.h"

namespace quorvel::test {
namespace {

// Lives as long as the program, which suits view(): that uses the mesh's address as its key.
const MeshData kCube = cubeMesh();

// A flat grid of 1 m cells facing up, `size` metres across, centred on the origin.
MeshData gridMesh(int size) {
    MeshData m;
    // Cells need one more vertex than their number along a side: size 40 gives 41 x 41 = 1681
    // vertices and 3200 triangles.
    const int n = size + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Dividing by 2.f keeps the half for odd sizes, so the grid stays centred; for size
            // 40, x and z run from -20 to 20.
            m.positions.push_back({static_cast<float>(x) - size / 2.f, 0, static_cast<float>(z) - size / 2.f});
            m.normals.push_back(kUp);
            m.uvs.push_back({0, 0});
        }
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x) {
            // a and b are neighbours along x, c and d lie one row further in z. The orders a, c, b
            // and b, c, d both give an edge cross product along +Y, the way the normals point.
            const auto a = static_cast<std::uint32_t>(z * n + x), b = a + 1, c = a + static_cast<std::uint32_t>(n), d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// `mesh` moved by `model` and bent on the CPU: what the Curved shader must draw.
MeshData bentCopy(const MeshData& mesh, const Mat4& model, const VertexBend& bend, const BendFrame& frame) {
    MeshData out = mesh;
    for (Vec3& p : out.positions) {
        const Vec3 world = Vec3(model * Vec4(p, 1));
        // The offset is taken from the world position, so the model matrix has to be applied
        // first. The result is in world space and must be drawn with an identity model.
        p = world + bendOffset(bend, frame, world);
    }
    // Normals are turned but not bent. The plain 3x3 part is enough here, since the grid is only
    // translated and the cubes are scaled evenly.
    for (Vec3& n : out.normals) n = glm::normalize(glm::mat3(model) * n);
    return out;
}

std::uint32_t curvedMaterial(RenderList& list, Colour colour, const VertexBend& bend) {
    const std::uint32_t m = GlTest::addMaterial(list, colour, "Curved");
    // The bend is stored twice: as a field of the material and as the named vectors below that go
    // to the shader. Both must hold the same values, or the CPU side and the picture would
    // disagree.
    list.materials[m].bend = bend;
    list.materials[m].vectors = {{"_QOffset_cp", Vec4(bend.ahead, 0, 0)},
                                 {"_QOffset_a1", Vec4(bend.side, 0, 0)},
                                 {"_QOffset_l1", Vec4(bend.lean, 0, 0)}};
    return m;
}

using CurvedRendererTest = GlTest;

TEST_F(CurvedRendererTest, ShaderBendMatchesTheCpuBendShadowsIncluded) {
    const VertexBend bend{{0.3f, -1.5f}, {0, -1}, {0, -0.5f}};
    DrawCamera cam;
    cam.position = {0, 6, -6};
    cam.rotation = quatFromEuler({28, 0, 0});
    cam.background = {0, 0, 0, 1};
    // Built from the drawing camera's own position and rotation; with another frame the CPU copy
    // would bend around a different point.
    const BendFrame frame = bendFrameOf(cam.position, cam.rotation);
    DrawLight sun;
    sun.direction = glm::normalize(Vec3(0.6f, -1, 0.5f));
    sun.shadows = true;
    const MeshData grid = gridMesh(40);
    const Mat4 groundAt = glm::translate(Mat4(1), Vec3(0, 0, 12));
    const std::vector<Vec3> casters{{-3, 2.5f, 8}, {2, 3, 14}, {0, 1.5f, 20}};

    // Builds the same scene in two ways: curved leaves the bend to the shader, otherwise the
    // vertices are bent beforehand and drawn with Standard. The meshes go into `keep`, which has
    // to outlive the returned list.
    auto scene = [&](bool curved, std::vector<MeshData>& keep) {
        RenderList list;
        list.cameras = {cam};
        list.lights = {sun};
        list.environment.ambient = {0.2f, 0.2f, 0.2f, 1};
        keep.clear();
        // Room for the grid and all casters is taken at once, because a reallocation would move
        // the MeshData whose addresses already serve as keys.
        keep.reserve(1 + casters.size());
        const auto material = [&](Colour c) { return curved ? curvedMaterial(list, c, bend) : addMaterial(list, c); };
        const std::uint32_t ground = material({0.3f, 0.8f, 0.3f, 1}), box = material({0.9f, 0.3f, 0.2f, 1});
        auto place = [&](const MeshData& mesh, const Mat4& model, std::uint32_t mat) {
            if (curved) {
                keep.push_back(mesh);
                // Position and scale are read back from the matrix: column 3 and the diagonal.
                // That holds only while the models have no rotation.
                addItem(list, addMesh(list, keep.back()), mat, Vec3(model[3]), Vec3(model[0][0], model[1][1], model[2][2]));
            } else {
                keep.push_back(bentCopy(mesh, model, bend, frame));
                addItem(list, addMesh(list, keep.back()), mat, Vec3(0));
            }
        };
        place(grid, groundAt, ground);
        for (const Vec3& at : casters) place(kCube, glm::scale(glm::translate(Mat4(1), at), Vec3(2)), box);
        return list;
    };
    std::vector<MeshData> keepA, keepB;
    const RenderList curved = scene(true, keepA), cpu = scene(false, keepB);
    const RenderStats sa = draw(curved);
    // Read now, before the next draw replaces the frame.
    const auto a = pixels();
    keepShot("curved_gpu");
    draw(cpu);
    const auto b = pixels();
    keepShot("curved_cpu");
    int differ = 0, dark = 0, red = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        // The largest difference of the three colour channels counts; alpha is ignored.
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[i + k] - b[i + k]));
        differ += d > 24;
        // Ambient alone leaves the ground's green at about 0.8 * 0.2 * 255 = 41, inside this band,
        // and its red at about 15. Lit ground is far brighter. This count proves that there are
        // shadows to compare.
        dark += b[i + 1] > 10 && b[i + 1] < 110 && b[i] < 60;  // ground in shadow
        red += b[i] > 120 && b[i + 1] < 90;
    }
    const int total = kWidth * kHeight;
    EXPECT_GT(dark, total / 200) << "the casters throw shadows on the ground";
    EXPECT_GT(red, total / 100);
    // Of 320 x 180 = 57600 pixels, 288 may differ, which leaves room for edges and shadow borders.
    EXPECT_LE(differ, total / 200) << differ << " of " << total << " pixels differ";
    EXPECT_EQ(sa.culled, 0);

    // Static batching merges the settled items in world space; the bend comes after, so the
    // merged picture is the same.
    RenderList keyed = curved;
    // Each item's address serves as a distinct key that stays the same over the four draws, as
    // long as keyed.items is not resized.
    for (std::size_t i = 0; i < keyed.items.size(); ++i) keyed.items[i].key = &keyed.items[i];
    RenderStats merged;
    for (int frame = 0; frame < 4; ++frame) merged = draw(keyed);
    const auto c = pixels();
    int mergedDiffer = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[i + k] - c[i + k]));
        mergedDiffer += d > 24;
    }
    EXPECT_GT(merged.merged, 0);
    EXPECT_LE(mergedDiffer, total / 500) << mergedDiffer << " of " << total << " pixels differ once merged";
}

TEST_F(CurvedRendererTest, CullingKeepsWhatTheBendBringsIntoView) {
    // 100 m ahead and 70 m up: above the view when flat, dropped to eye level by the bend.
    const VertexBend bend{{0, -7}, {0, 0}, {0, 0}};
    // The flat pass is the control: the same box with a zero bend must be culled and leave no
    // pixel.
    for (bool bent : {true, false}) {
        RenderList list = basicList();
        list.cameras[0].background = {0, 0, 1, 1};
        // The box is 100 m from the camera at z = -5, well inside this far plane, so the flat case
        // is culled by height and not by distance.
        list.cameras[0].farPlane = 500;
        const std::uint32_t mat = curvedMaterial(list, {1, 0, 0, 1}, bent ? bend : VertexBend{});
        addItem(list, addMesh(list, kCube), mat, {0, 70, 95}, Vec3(8));
        const RenderStats stats = draw(list);
        keepShot(bent ? "cull_bent" : "cull_flat");
        // Where the box lands: the middle of the view when bent, nowhere when flat.
        int boxPixels = 0, middle = 0;
        const auto rgba = pixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
                // The background is pure blue and the box pure red, so the blue channel alone
                // separates them.
                if (rgba[i + 2] > 100) continue;  // background
                ++boxPixels;
                middle += std::abs(x - kWidth / 2) < 20 && std::abs(y - kHeight / 2) < 25;
            }
        EXPECT_EQ(stats.culled, bent ? 0 : 1);
        if (bent) {
            EXPECT_GT(boxPixels, 40);
            // Not just some but all pixels of the box must lie in the central window of under 20
            // columns and 25 rows either way.
            EXPECT_EQ(middle, boxPixels);
        } else {
            EXPECT_EQ(boxPixels, 0);
        }
    }
}

}  // namespace
}  // namespace quorvel::test
