// The GL renderer draws what a RenderList says: checked on the pixels.
#include <fstream>
#include <iterator>

#include "platform/gfx/gl/Bitmap.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/UiPainter.h"
#include "support/TestWorld.h"
#include "window/GlFixture.h"

namespace quorvel::test {
namespace {

// Scenes are built as small RenderLists, drawn, and judged by probing single pixels, counting
// pixels of a colour, or comparing two whole pictures. The tests build a list from basicList, add
// meshes, materials and items by index, then change lights, camera or items between draws. pixel
// and pixels read the picture drawn last, so a test that compares two draws saves the first before
// it starts the second. Counters in the returned RenderStats show how the picture was made
// (batched, merged, culled), which the pixels alone cannot tell. The meshes here are shared
// constants: the test that needs a damaged mesh works on a copy.
const MeshData kCube = cubeMesh();
const MeshData kQuad = quadMesh();

// Compares channel by channel, with the tolerance included: for a wanted 128 and the default 12,
// values from 116 to 140 pass. One channel out of range is enough to fail.
bool near(Rgb p, Rgb want, int tolerance = 12) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
}
::testing::AssertionResult looksLike(Rgb p, Rgb want, int tolerance = 12) {
    // Goes through near, so that both accept the same range; the wrapper only adds the two colours
    // to a failing test's message.
    if (near(p, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << p.r << "," << p.g << "," << p.b << " wanted " << want.r << ","
                                         << want.g << "," << want.b;
}

// Walks four bytes at a time and ignores alpha. The default tolerance is wider than near's: for
// pure red, a red channel from 215 up and green and blue up to 40 still count, so slightly shaded
// or blended pixels are included.
int countPixels(const std::vector<unsigned char>& rgba, Rgb want, int tolerance = 40) {
    int n = 0;
    // The i + 3 bound means an empty buffer gives 0 and an incomplete last pixel is not read.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (near({rgba[i], rgba[i + 1], rgba[i + 2]}, want, tolerance)) ++n;
    return n;
}

using RendererTest = GlTest;

TEST_F(RendererTest, LitCubeInFrontOfTheBackground) {
    RenderList list = basicList();
    // Blue is absent from both the cube and the light on it, so the corner probe shows the
    // camera's background and the centre probe the cube.
    list.cameras[0].background = {0, 0, 1, 1};
    addItem(list, addMesh(list, kCube), addMaterial(list, {1, 0, 0, 1}), {0, 0, 0});
    const RenderStats stats = draw(list);
    EXPECT_TRUE(looksLike(pixel(kWidth / 2, kHeight / 2), {255, 0, 0}));  // its face looks at the sun
    EXPECT_TRUE(looksLike(pixel(5, 5), {0, 0, 255}));
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.instances, 1);
}

TEST_F(RendererTest, LightKindsAmbientAndDistance) {
    struct Case {
        const char* what;
        DrawLight light;
        Colour ambient;
        Rgb want;
    };
    // The lights below derive from one another by copy, so each variant differs in just the field
    // under test. Fields not set keep the DrawLight defaults, and the expected colours depend on
    // those.
    DrawLight dimSun;
    dimSun.intensity = 0.5f;
    DrawLight point;
    point.kind = DrawLightKind::Point;
    point.position = {0, 0, -2};  // 1.5 m in front of the lit face
    point.range = 3;
    DrawLight farPoint = point;
    // The face is 1.5 m away, so a range of 1 ends before it and the expected colour is plain
    // black, not a weak glow.
    farPoint.range = 1;  // does not reach the face
    DrawLight spot;
    spot.kind = DrawLightKind::Spot;
    spot.position = {0, 0, -3};
    // A range this long keeps distance falloff out of the spot case: at 2.5 m from the face, (1 -
    // 2.5²/100²)² is about 0.999, which still rounds to 255.
    spot.range = 100;
    spot.spotAngle = 60;
    DrawLight spotAway = spot;
    spotAway.direction = {0, 1, 0};
    DrawLight sunBehind;
    // The light travels towards the camera, so it meets the back of the cube. The visible face has
    // its normal against it and gets only ambient: 0.25 x 255 = 64.
    sunBehind.direction = {0, 0, -1};
    const Case cases[] = {
        {"half sun", dimSun, {0, 0, 0, 1}, {128, 128, 128}},
        {"sun from behind, ambient only", sunBehind, {0.25f, 0.25f, 0.25f, 1}, {64, 64, 64}},
        {"point in range", point, {0, 0, 0, 1}, {143, 143, 143}},  // (1 - 1.5²/3²)² = 0.5625
        {"point out of range", farPoint, {0, 0, 0, 1}, {0, 0, 0}},
        {"spot at it", spot, {0, 0, 0, 1}, {255, 255, 255}},
        {"spot away", spotAway, {0, 0, 0, 1}, {0, 0, 0}},
    };
    // The list is built afresh for every case, so no light or ambient colour carries over from the
    // one before.
    for (const Case& c : cases) {
        RenderList list = basicList();
        // Replaces the list's own lights instead of adding to them; a remaining sun would brighten
        // the cases that expect black.
        list.lights = {c.light};
        list.environment.ambient = c.ambient;
        addItem(list, addMesh(list, kCube), addMaterial(list, {1, 1, 1, 1}), {0, 0, 0});
        draw(list);
        EXPECT_TRUE(looksLike(pixel(kWidth / 2, kHeight / 2), c.want, 16)) << c.what;
    }
}

TEST_F(RendererTest, FogTurnsFarObjectsIntoFogColour) {
    // The same scene without fog comes first, proving that the red cube is visible at that
    // distance and that the green in the second round is due to fog.
    for (bool fog : {false, true}) {
        RenderList list = basicList();
        list.environment.fog = fog;
        list.environment.fogStart = 2;
        list.environment.fogEnd = 10;
        list.environment.fogColour = {0, 1, 0, 1};
        // Scaled by 6 around z = 20, the cube has its near face at z = 17. From a camera on the
        // negative z side that is beyond fogEnd, so no red may remain.
        addItem(list, addMesh(list, kCube), addMaterial(list, {1, 0, 0, 1}), {0, 0, 20}, Vec3(6));
        draw(list);
        EXPECT_TRUE(looksLike(pixel(kWidth / 2, kHeight / 2), fog ? Rgb{0, 255, 0} : Rgb{255, 0, 0})) << fog;
    }
}

TEST_F(RendererTest, TransparentDrawsAfterOpaqueAndBlends) {
    RenderList list = basicList();
    const auto quad = addMesh(list, kQuad);
    // Listed first, yet drawn after the opaque quad behind it.
    addItem(list, quad, addMaterial(list, {1, 0, 0, 0.5f}), {0, 0, -1}, Vec3(4));
    addItem(list, quad, addMaterial(list, {0, 0, 1, 1}), {0, 0, 1}, Vec3(4));
    draw(list);
    // Half of red over blue: 0.5 x 255 gives 128 in both channels. Only the right order yields
    // this mix, since red blended before the blue quad exists would mix with the background
    // instead.
    EXPECT_TRUE(looksLike(pixel(kWidth / 2, kHeight / 2), {128, 0, 128}, 16));
}

TEST_F(RendererTest, CullingAndBatchingCountDrawCalls) {
    RenderList list = basicList();
    const auto cube = addMesh(list, kCube);
    const auto quad = addMesh(list, kQuad);
    const auto red = addMaterial(list, {1, 0, 0, 1});
    const auto green = addMaterial(list, {0, 1, 0, 1});
    // Adds 80 items: 40 in a grid of 8 by 5 in front of the camera, and 40 partners for the
    // culling count.
    for (int i = 0; i < 40; ++i) {
        const Vec3 at(static_cast<float>(i % 8) - 3.5f, static_cast<float>(i / 8) - 2.f, 10);
        // The two conditions run at different periods, so i % 4 walks through red quad, red cube,
        // green quad and green cube. That gives four mesh and material pairs of ten items each.
        addItem(list, i % 2 ? cube : quad, i % 4 < 2 ? red : green, at, Vec3(0.5f));
        addItem(list, cube, red, at - Vec3(0, 0, 30));  // behind the camera
    }
    struct Case {
        bool batching;
        int drawCalls;
    };
    // Batched, the four pairs make 4 calls; unbatched, the 40 visible items make 40. Instances and
    // culled items must not depend on the mode, so they are checked with the same numbers in both
    // rounds.
    for (Case c : {Case{true, 4}, Case{false, 40}}) {
        renderer_->setBatching(c.batching);
        const RenderStats stats = draw(list);
        EXPECT_EQ(stats.drawCalls, c.drawCalls) << c.batching;  // 2 materials x 2 meshes when batched
        EXPECT_EQ(stats.instances, 40);
        EXPECT_EQ(stats.culled, 40);
        // The counters would also match if the calls painted nothing, so the batched round checks
        // for some red on the screen.
        if (c.batching) {
            EXPECT_GT(countPixels(pixels(), {255, 0, 0}), 0);
        }
    }
}

TEST_F(RendererTest, BatchedAndUnbatchedPicturesMatch) {
    RenderList list = basicList();
    const auto cube = addMesh(list, kCube);
    const auto mats = std::array{addMaterial(list, {1, 0, 0, 1}), addMaterial(list, {0, 1, 0, 1}),
                                 addMaterial(list, {1, 1, 0, 0.5f})};
    // Every third item is half transparent, and the depth cycles through 8 to 11, so opaque and
    // blended cubes lie at mixed depths. Batching must not change the order in which the blended
    // ones reach the screen.
    for (int i = 0; i < 30; ++i)
        addItem(list, cube, mats[static_cast<std::size_t>(i % 3)],
                {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 2.f, 8 + static_cast<float>(i % 4)},
                Vec3(0.7f));
    renderer_->setBatching(true);
    draw(list);
    const auto batched = pixels();
    keepShot("batched");
    renderer_->setBatching(false);
    draw(list);
    // Compared byte for byte, with no tolerance: here batching may change the number of calls but
    // not a single channel.
    EXPECT_EQ(pixels(), batched);
}

// Pixels that differ by more than a rounding step (merged vertices are moved on the CPU).
int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    // Stops at the end of the shorter buffer and leaves alpha out. A pixel counts once, however
    // many of its channels are more than 8 apart.
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (!near({a[i], a[i + 1], a[i + 2]}, {b[i], b[i + 1], b[i + 2]}, 8)) ++n;
    return n;
}

TEST_F(RendererTest, MergedStaticItemsLookAsOnTheirOwnAndFollowAMove) {
    RenderList list = basicList();
    list.cameras[0].position = {0, 4, -6};
    list.cameras[0].rotation = quatFromEuler({30, 0, 0});
    list.lights[0].direction = glm::normalize(Vec3(0.3f, -1, 0.4f));
    list.lights[0].shadows = true;
    list.environment.ambient = {0.2f, 0.2f, 0.2f, 1};
    // Two meshes are used so that red and green each cover both cubes and quads. A material with
    // several meshes is what gets merged; the floor's blue has one item and stays out.
    const auto cube = addMesh(list, kCube), quad = addMesh(list, kQuad);
    const auto mats = std::array{addMaterial(list, {1, 0, 0, 1}), addMaterial(list, {0, 1, 0, 1}),
                                 addMaterial(list, {0.2f, 0.4f, 1, 1})};
    addItem(list, cube, mats[2], {0, -1, 6}, {12, 0.2f, 12});  // the floor, catching shadows
    for (int i = 0; i < 24; ++i)
        addItem(
            list, i % 3 ? cube : quad, mats[static_cast<std::size_t>(i % 2)],
            {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) * 0.6f - 0.4f, 4 + static_cast<float>(i % 4)},
            Vec3(0.5f));
    // Gives each item an identity that lasts from frame to frame, as its place in the list plus
    // one. The numbers differ from each other and none is null; they stand in for addresses and
    // are not dereferenced here.
    for (std::size_t i = 0; i < list.items.size(); ++i)
        list.items[i].key = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i + 1));

    // The reference picture comes first and without batching, so it shows the items drawn on their
    // own.
    renderer_->setBatching(false);
    draw(list);
    const auto reference = pixels();
    renderer_->setBatching(true);
    RenderStats stats;
    for (int frame = 0; frame < 4; ++frame) {
        // The shadow map is kept while nothing moves: a hair of light turn has it drawn merged.
        if (frame == 3) list.lights[0].direction = glm::normalize(list.lights[0].direction + Vec3(1e-4f, 0, 0));
        // Overwritten each round, so the checks below look at the last frame only, after the
        // renderer has seen the same items several times.
        stats = draw(list);
    }
    keepShot("merged");
    // 25 items in all: the 24 small ones are merged, the floor is not.
    EXPECT_EQ(stats.merged, 24) << "the floor's material has one mesh: instanced";
    // drawCalls includes the shadow pass, hence the subtraction. What is left is the red group,
    // the green group and the floor.
    EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 3) << "one per material";
    EXPECT_EQ(stats.shadowDrawCalls, 3);
    // Allows 0.2 % of the picture to differ, for edge pixels that fall on the other side after the
    // vertices have been transformed in another way.
    EXPECT_LE(differingPixels(pixels(), reference), kWidth * kHeight / 500);

    // Item 1 (a red quad) goes up out of view; next frame it is drawn on its own, the group stays.
    const std::uint64_t rebuilds = renderer_->statics().rebuilds();
    DrawItem& moved = list.items[1];
    // glm::translate multiplies on the right, so the offset is in the item's own space: its scale
    // of 0.5 turns the 40 into 20 units of height.
    moved.model = glm::translate(moved.model, Vec3(0, 40, 0));
    // The bounds are a separate field of the item and do not follow the model matrix, so whoever
    // moves an item has to update both.
    moved.worldBounds = list.meshes[quad].bounds.transformed(moved.model);
    stats = draw(list);
    // One fewer than the 24 before: the moved quad has left its group while the rest stay merged.
    EXPECT_EQ(stats.merged, 23);
    EXPECT_EQ(renderer_->statics().rebuilds(), rebuilds);
    const auto withMerge = pixels();
    renderer_->setBatching(false);
    draw(list);
    // A quad still drawn at its old place by the merged group would show up here against the
    // unbatched picture.
    EXPECT_LE(differingPixels(withMerge, pixels()), kWidth * kHeight / 500) << "not left behind";
    // Guards the check above: if the move had changed nothing on the screen, the two pictures
    // would match without proving anything.
    EXPECT_GT(differingPixels(reference, pixels()), 0) << "the move shows";
}

// A quad whose halves are two sub-meshes of two materials, beside a cube of the first one
// (so that material merges): right before and after static batching.
TEST_F(RendererTest, SubMeshesDrawWithTheirOwnMaterialsMergedOrNot) {
    RenderList list = basicList();
    const auto quad = addMesh(list, kQuad), cube = addMesh(list, kCube);
    const auto red = addMaterial(list, {1, 0, 0, 1}), green = addMaterial(list, {0, 1, 0, 1});
    addItem(list, quad, red, {0, 0, 0}, Vec3(2));
    addItem(list, quad, green, {0, 0, 0}, Vec3(2));
    addItem(list, cube, red, {2.5f, 0, 2});
    // The first two items share the quad's index list: one takes indices 0 to 2, the other 3 to 5.
    // If either drew the whole quad, one of the two probes would show the wrong colour.
    list.items[0].indexCount = 3;  // lower-right triangle
    list.items[1].firstIndex = 3;  // upper-left one
    list.items[1].indexCount = 3;
    list.items[1].subMesh = 1;
    // The two halves share a key, as parts of one object, and differ only in subMesh. The cube
    // gets its own key on the next line, which must come after this loop or it would be
    // overwritten.
    for (DrawItem& d : list.items) d.key = &list;
    list.items[2].key = &kCube;
    // Run after both ways of drawing, with the label telling them apart in a failure. Rows count
    // from the top, so adding 12 to both coordinates probes right and below the centre.
    auto check = [&](const char* what) {
        // The quad covers 2/5 of the view's height around the centre: probe either side of its diagonal.
        EXPECT_TRUE(looksLike(pixel(kWidth / 2 + 12, kHeight / 2 + 12), {255, 0, 0})) << what;
        EXPECT_TRUE(looksLike(pixel(kWidth / 2 - 12, kHeight / 2 - 12), {0, 255, 0})) << what;
    };
    renderer_->setBatching(false);
    draw(list);
    check("unbatched");
    const auto reference = pixels();
    renderer_->setBatching(true);
    RenderStats stats;
    for (int frame = 0; frame < 4; ++frame) stats = draw(list);
    keepShot("submeshes");
    check("merged");
    // Red is used by two meshes, so its two items merge into one call. The green half is alone
    // with its material and makes the second call.
    EXPECT_EQ(stats.merged, 2) << "the red half and the cube";
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_LE(differingPixels(pixels(), reference), kWidth * kHeight / 500);
}

// Where a world point lands in the picture (from the top-left), through the first camera.
std::pair<int, int> toPixel(const RenderList& list, Vec3 world) {
    const DrawCamera& c = list.cameras[0];
    // World to view to clip space. The aspect ratio is that of the whole picture, so the result
    // holds for a camera that fills it, not for one with a smaller viewport.
    const Vec4 clip = projectionMatrix(c, static_cast<float>(GlTest::kWidth) / GlTest::kHeight) * viewMatrix(c) * Vec4(world, 1);
    // The perspective divide needs a point in front of the camera; at w = 0 it has no meaning.
    const Vec3 ndc = Vec3(clip) / clip.w;
    // Maps -1..1 to the picture size and flips y, since rows count downwards. For example, ndc
    // (0.5, 0.5) lands at three quarters of the width and one quarter of the height.
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * GlTest::kWidth),
            static_cast<int>((0.5f - ndc.y * 0.5f) * GlTest::kHeight)};
}

// A strip of two rows skinned to two joints: the bottom row and the middle on joint 0, the top on joint 1.
struct SkinnedStrip {
    std::vector<Vec3> positions, normals;
    // Row r holds vertices 2r and 2r + 1. The first two triangles fill the part between rows 0 and
    // 1, the last two the part between rows 1 and 2.
    std::vector<std::uint32_t> indices{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    std::vector<JointIndices> joints;
    std::vector<Vec4> weights;
    bool lying;
    // Standing, the strip lies in the xy plane and faces -z; lying, it runs along z and faces up.
    // Rows sit at -1, 0 and 1 along its length, and the strip is 0.6 wide.
    explicit SkinnedStrip(bool lyingFlat) : lying(lyingFlat) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col) {
                const float across = col ? 0.3f : -0.3f, along = static_cast<float>(row) - 1;
                positions.push_back(lyingFlat ? Vec3(across, 0, along) : Vec3(across, along, 0));
                normals.push_back(lyingFlat ? Vec3(0, 1, 0) : Vec3(0, 0, -1));
                // Only the last row follows joint 1, so moving that joint slants the upper half
                // and leaves the lower half as it was. The other three slots name joint 0, but
                // with a weight of 0.
                joints.push_back({static_cast<std::uint16_t>(row == 2 ? 1 : 0), 0, 0, 0});
                weights.emplace_back(1, 0, 0, 0);
            }
    }
    // The key is the strip's own address, so two strips alive at the same time have different
    // keys.
    DrawMesh view() const {
        DrawMesh d;
        d.key = this;
        d.version = lying ? 2 : 1;  // the two strips may live at one address in turn: the GPU cache tells them apart
        d.positions = positions;
        d.normals = normals;
        d.indices = indices;
        d.joints = joints;
        d.weights = weights;
        // Encloses the strip in either orientation, but only in its bind pose. A test that moves a
        // joint has to widen the item's worldBounds itself.
        d.bounds = {Vec3(-0.3f, -1, -1), Vec3(0.3f, 1, 1)};
        return d;
    }
};

TEST_F(RendererTest, SkinnedMeshesFollowTheirJointsInViewAndShadow) {
    // A palette has one matrix per joint, in the order of the joint indices. Joint 0 keeps the
    // identity in both; only joint 1 shifts, by 1.5 along x.
    const std::vector<Mat4> bind{Mat4(1), Mat4(1)};
    const std::vector<Mat4> moved{Mat4(1), glm::translate(Mat4(1), Vec3(1.5f, 0, 0))};
    {
        const SkinnedStrip strip(false);
        RenderList list = basicList();
        list.cameras[0].background = {0, 0, 1, 1};
        list.meshes.push_back(strip.view());
        addItem(list, 0, addMaterial(list, {1, 0, 0, 1}), {0, 0, 0});
        // The moved row reaches x = 1.8, well outside the mesh's 0.3. Without wider bounds the
        // item could be culled by where it stood in its bind pose.
        list.items[0].worldBounds = {Vec3(-2), Vec3(2)};
        // The probes sit a little below the top edge. With joint 1 moved, the strip at height 0.9
        // is centred on 1.5 x 0.9 = 1.35 and spans 1.05 to 1.65, so it covers x = 1.5 and has left
        // x = 0.
        const auto [topX, topY] = toPixel(list, {0, 0.9f, 0});
        const auto [movedX, movedY] = toPixel(list, {1.5f, 0.9f, 0});
        const auto [lowX, lowY] = toPixel(list, {0, -0.5f, 0});
        // The palette has to work in both modes. Each round sets the bind pose again, because the
        // round before ended with the moved one.
        for (const bool batching : {true, false}) {
            renderer_->setBatching(batching);
            list.items[0].palette = bind;
            draw(list);
            EXPECT_TRUE(looksLike(pixel(topX, topY), {255, 0, 0})) << "bind pose";
            EXPECT_TRUE(looksLike(pixel(movedX, movedY), {0, 0, 255}));
            list.items[0].palette = moved;
            draw(list);
            keepShot("skinned");
            EXPECT_TRUE(looksLike(pixel(movedX, movedY), {255, 0, 0})) << "the top row went with its joint";
            EXPECT_TRUE(looksLike(pixel(topX, topY), {0, 0, 255}));
            EXPECT_TRUE(looksLike(pixel(lowX, lowY), {255, 0, 0})) << "joint 0 stayed";
        }
        // The loop ends with batching off; the shadow part below is meant to run with it on.
        renderer_->setBatching(true);
    }
    // Lying flat over the ground, lit from above: its shadow moves with the joint too.
    const SkinnedStrip strip(true);
    RenderList list = basicList();
    list.cameras[0].position = {0, 6, -6};
    list.cameras[0].rotation = quatFromEuler({45, 0, 0});
    list.lights[0].direction = {0, -1, 0};
    list.lights[0].shadows = true;
    list.environment.ambient = {0.2f, 0.2f, 0.2f, 1};
    // Pushed before the cube, so the strip is mesh 0, the index its item uses below.
    list.meshes.push_back(strip.view());
    const auto cube = addMesh(list, kCube);
    const auto white = addMaterial(list, {1, 1, 1, 1});
    addItem(list, cube, white, {0, -0.5f, 0}, {20, 1, 20});  // ground, top at y = 0
    addItem(list, 0, white, {0, 1.5f, 0});
    list.items[1].worldBounds = {Vec3(-3), Vec3(3)};
    // The light falls straight down, so the shadow keeps the x and z of the strip. At z = 0.95 the
    // moved strip spans x from about 1.13 to 1.73, which holds 1.45; in the bind pose it ends at
    // 0.3 and the point is lit.
    const auto [shadowX, shadowY] = toPixel(list, {1.45f, 0, 0.95f});  // under the moved top row
    list.items[1].palette = bind;
    draw(list);
    // Must be read before the next draw replaces the picture.
    const Rgb lit = pixel(shadowX, shadowY);
    list.items[1].palette = moved;
    draw(list);
    keepShot("skinned_shadow");
    // The darkest pixel within a few of the point: the shadow map's texels are larger than a pixel
    // here (its area follows the camera), so the thin moved row's shadow edge may miss the centre.
    Rgb shaded = pixel(shadowX, shadowY);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            // Comparing red alone is enough: the ground and the light are white, so shadow lowers
            // the channels together.
            const Rgb p = pixel(shadowX + dx, shadowY + dy);
            if (p.r < shaded.r) shaded = p;
        }
    // Lit ground is near 255, while ground in shadow keeps only the ambient 0.2 x 255 = 51. The
    // limits of 200 and 80 lie between the two.
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(shaded.r, 80) << "the moved part casts its shadow at " << shadowX << "," << shadowY;
}

// Each variant must draw what the full program draws: the scenes differ in what they use,
// so each picks other variants (lights and kinds, shadow, fog, highlights, texture, cut-out, skin).
TEST_F(RendererTest, ShaderVariantsDrawWhatTheFullProgramDraws) {
    TempDir dir;
    // Four RGBA texels, the second with alpha 0. With a cut-off of 0.5 that one is dropped and the
    // other three stay, so the cut-out cases get real holes.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 0, 40, 90, 255, 255, 0, 255, 0, 255};
    std::string error;
    ASSERT_TRUE(writePng(dir.file("mixed.png"), 2, 2, rgba, error)) << error;
    const SkinnedStrip strip(false);
    const std::vector<Mat4> moved{Mat4(1), glm::translate(Mat4(1), Vec3(0.5f, 0, 0))};
    DrawLight point;
    point.kind = DrawLightKind::Point;
    point.position = {1, 1, -2};
    point.range = 6;
    point.colour = {1, 0.5f, 0.2f, 1};
    DrawLight spot;
    spot.kind = DrawLightKind::Spot;
    spot.position = {-1, 2, -3};
    spot.direction = glm::normalize(Vec3(0.3f, -0.4f, 1));
    spot.range = 20;
    spot.spotAngle = 50;
    // Each flag switches on one feature of the scene, and the extra lights come on top of the sun.
    struct Case {
        const char* what;
        std::vector<DrawLight> extraLights;
        bool shadows, fog, glossy, textured, cutout, skinned;
        const char* shader;
    };
    const Case cases[] = {
        {"one sun", {}, false, false, false, false, false, false, "Standard"},
        {"sun with shadows, fog", {}, true, true, false, false, false, false, "Standard"},
        {"sun, point, spot, glossy", {point, spot}, false, false, true, false, false, false, "Standard"},
        {"textured, cut out, shadows", {point}, true, false, false, true, true, false, "Standard"},
        {"skinned, fog, glossy", {}, true, true, true, false, false, true, "Standard"},
        {"no lights at all", {}, false, true, false, true, false, false, "Standard"},
        {"curved, all of it", {point, spot}, true, true, true, true, true, true, "Curved"},
    };
    for (const Case& c : cases) {
        RenderList list = basicList();
        list.cameras[0].position = {0, 3, -6};
        list.cameras[0].rotation = quatFromEuler({25, 0, 0});
        list.environment.ambient = {0.15f, 0.15f, 0.2f, 1};
        list.environment.fog = c.fog;
        list.environment.fogStart = 3;
        list.environment.fogEnd = 12;
        list.environment.fogColour = {0.6f, 0.7f, 0.8f, 1};
        list.lights[0].direction = glm::normalize(Vec3(0.4f, -1, 0.6f));
        list.lights[0].shadows = c.shadows;
        // The case is recognised by its label, so the text here and in the table must change
        // together. The list is emptied only after lights[0] has been set up above, since that
        // needs the sun to exist.
        if (std::string(c.what) == "no lights at all") list.lights.clear();
        for (const DrawLight& l : c.extraLights) list.lights.push_back(l);
        const auto cube = addMesh(list, kCube);
        const auto ground = addMaterial(list, {0.8f, 0.9f, 0.7f, 1}, c.shader);
        const auto prop = addMaterial(list, {1, 0.8f, 0.6f, 1}, c.shader);
        // The optional features go on the prop material only. The ground keeps the plain one, so a
        // single picture can need several variants.
        if (c.glossy) list.materials[prop].floats = {{"_Glossiness", 0.7f}};
        if (c.textured) list.materials[prop].texturePath = dir.file("mixed.png");
        if (c.cutout) list.materials[prop].alphaCutoff = 0.5f;
        addItem(list, cube, ground, {0, -0.5f, 2}, {20, 1, 20});
        addItem(list, cube, prop, {-1.2f, 0.6f, 1});
        addItem(list, cube, prop, {1.5f, 0.5f, 4}, Vec3(1.4f));
        if (c.skinned) {
            list.meshes.push_back(strip.view());
            // The strip was pushed just now, so its index is the last one; the cube is already in
            // the list.
            addItem(list, static_cast<std::uint32_t>(list.meshes.size() - 1), prop, {0, 1.2f, 0});
            list.items.back().worldBounds = {Vec3(-3), Vec3(3)};
            list.items.back().palette = moved;
        }
        renderer_->setShaderVariants(true);
        // Read again for every case, so the count must grow within each. A new case therefore has
        // to use a combination that the ones before it did not.
        const std::size_t before = renderer_->shaderVariantsBuilt();
        draw(list);
        const std::vector<unsigned char> variant = pixels();
        EXPECT_GT(renderer_->shaderVariantsBuilt(), before) << c.what << ": drawn with variants of its own";
        // The position in the table keeps the names apart, as several cases share a shader.
        keepShot(std::string("variant_") + c.shader + "_" + std::to_string(&c - cases));
        // The second picture uses the full program on the same list, so the choice of shader is
        // the only difference between the two. Variants are switched on again afterwards for the
        // next case.
        renderer_->setShaderVariants(false);
        draw(list);
        const std::vector<unsigned char> full = pixels();
        renderer_->setShaderVariants(true);
        ASSERT_EQ(variant.size(), full.size());
        int differ = 0, worst = 0;
        // Goes byte by byte, so differ counts channels, alpha included, and not pixels. A
        // difference of up to 2 is accepted as rounding; worst is kept for the message.
        for (std::size_t i = 0; i < full.size(); ++i) {
            const int d = std::abs(static_cast<int>(variant[i]) - static_cast<int>(full[i]));
            worst = std::max(worst, d);
            if (d > 2) ++differ;
        }
        EXPECT_EQ(differ, 0) << c.what << ": " << differ << " channels differ, by up to " << worst;
    }
}

TEST_F(RendererTest, ShadowOfTheMainDirectionalLight) {
    RenderList list = basicList();
    list.cameras[0].position = {0, 6, -6};
    list.cameras[0].rotation = quatFromEuler({45, 0, 0});
    list.lights[0].direction = {0, -1, 0};
    list.lights[0].shadows = true;
    list.environment.ambient = {0.2f, 0.2f, 0.2f, 1};
    const auto cube = addMesh(list, kCube);
    const auto white = addMaterial(list, {1, 1, 1, 1});
    addItem(list, cube, white, {0, -0.5f, 0}, {20, 1, 20});  // ground, top at y = 0
    addItem(list, cube, white, {0, 2, 0}, {2, 0.2f, 2});     // a slab hovering over the origin
    // The ground right under the slab, seen past its edge, and the ground well beside it.
    draw(list);
    keepShot("shadow");
    const auto withShadow = pixels();
    list.lights[0].shadows = false;
    draw(list);
    const auto without = pixels();
    // Ground reached by ambient light alone is 0.2 x 255 = 51 in each channel.
    const int darkWith = countPixels(withShadow, {51, 51, 51}, 8);
    const int darkWithout = countPixels(without, {51, 51, 51}, 8);
    // Compared with the picture without shadows, because the slab's upright side is dark in both:
    // light from straight above does not reach it. Only the extra dark pixels are shadow.
    EXPECT_GT(darkWith, darkWithout + 200) << darkWith << " vs " << darkWithout;
    EXPECT_GT(countPixels(withShadow, {255, 255, 255}, 8), 1000);  // lit ground stays lit
}

// The map is drawn again only when what it shows changed; the picture is the same either way.
TEST_F(RendererTest, ShadowMapIsKeptUntilTheLightOrACasterMoves) {
    RenderList list = basicList();
    list.cameras[0].position = {0, 6, -6};
    list.cameras[0].rotation = quatFromEuler({45, 0, 0});
    list.lights[0].direction = glm::normalize(Vec3(0.2f, -1, 0.1f));
    list.lights[0].shadows = true;
    const auto cube = addMesh(list, kCube);
    const auto white = addMaterial(list, {1, 1, 1, 1});
    addItem(list, cube, white, {0, -0.5f, 0}, {20, 1, 20});
    addItem(list, cube, white, {0, 2, 0}, {2, 0.2f, 2});
    addItem(list, cube, white, {3, 1, 0}, {0.5f, 0.5f, 0.5f});
    // The third item is there to be moved without touching the shadow map.
    list.items[2].castShadows = false;
    // The steps work on one list, and their changes add up, so each is measured against the state
    // the step before left behind. Moving a step changes what it tests.
    struct Step {
        const char* what;
        std::function<void(RenderList&)> change;
        int drawn;
        // Set only where nothing at all changed. The other steps may alter the picture even if the
        // map is kept, as when the camera or the item without a shadow moves.
        bool samePicture = false;
    };
    const Step steps[] = {
        {"first frame", [](RenderList&) {}, 1},
        {"nothing moved", [](RenderList&) {}, 0, true},
        {"an item that casts no shadow moved", [](RenderList& l) { l.items[2].model = glm::translate(l.items[2].model, Vec3(0, 1, 0)); }, 0},
        {"the camera moved less than a texel", [](RenderList& l) { l.cameras[0].position.x += 1e-4f; }, 0},
        {"a caster moved", [](RenderList& l) { l.items[1].model = glm::translate(l.items[1].model, Vec3(0.5f, 0, 0)); }, 1},
        {"the light turned", [](RenderList& l) { l.lights[0].direction = glm::normalize(Vec3(-0.2f, -1, 0.1f)); }, 1},
        {"the camera moved far", [](RenderList& l) { l.cameras[0].position.z -= 5; }, 1},
        {"still again", [](RenderList&) {}, 0, true},
    };
    // Holds the picture of the step before. It is empty at the first step, which therefore must
    // not ask for samePicture.
    std::vector<unsigned char> previous;
    for (const Step& step : steps) {
        step.change(list);
        const RenderStats stats = draw(list);
        EXPECT_EQ(stats.shadowMapsDrawn, step.drawn) << step.what;
        if (step.samePicture) {
            EXPECT_EQ(pixels(), previous) << step.what;
        }
        previous = pixels();
    }
}

TEST_F(RendererTest, FieldOfViewZoomsAndViewportsSplitTheScreen) {
    RenderList list = basicList();
    addItem(list, addMesh(list, kCube), addMaterial(list, {1, 0, 0, 1}), {0, 0, 0});
    list.cameras[0].fieldOfView = 60;
    draw(list);
    const int wide = countPixels(pixels(), {255, 0, 0});
    list.cameras[0].fieldOfView = 20;
    draw(list);
    const int zoomed = countPixels(pixels(), {255, 0, 0});
    EXPECT_GT(zoomed, wide * 5);  // about (tan 30° / tan 10°)² = 9.7 times the area

    // A copy, taken while the first camera still has its old background and depth, so the changes
    // to one do not reach the other.
    DrawCamera right = list.cameras[0];
    right.viewport = {0.5f, 0, 0.5f, 1};
    right.background = {0, 1, 0, 1};
    right.depth = 1;
    // Must come before the insertion: afterwards cameras[0] is the right-hand camera and this
    // would recolour the wrong one.
    list.cameras[0].background = {0, 0, 1, 1};
    list.cameras.insert(list.cameras.begin(), right);  // depth, not list order, decides
    draw(list);
    EXPECT_TRUE(looksLike(pixel(5, 5), {0, 0, 255}));
    // Drawn in list order, the other camera would come last and its blue background would cover
    // this half.
    EXPECT_TRUE(looksLike(pixel(kWidth - 5, 5), {0, 255, 0}));
}

TEST_F(RendererTest, TextureOffsetShiftsTheImage) {
    TempDir dir;
    const std::string path = dir.file("halves.png");
    // Left half red, right half green.
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    std::string error;
    ASSERT_TRUE(writePng(path, 2, 2, rgba, error)) << error;
    for (float offset : {0.f, 0.5f}) {
        RenderList list = basicList();
        const auto mat = addMaterial(list, {1, 1, 1, 1}, "Unlit");
        list.materials[mat].texturePath = path;
        // Half a texture width swaps the colours. The left probe at u = 0.25 reads 0.75, which is
        // green; the right one at 0.75 reads 1.25, which wraps round to 0.25 and is red.
        list.materials[mat].textureOffset = {offset, 0};
        addItem(list, addMesh(list, kQuad), mat, {0, 0, 0}, Vec3(2));
        draw(list);
        // The quad spans the middle of the screen; sample a quarter in from each of its edges.
        const Rgb left = pixel(kWidth / 2 - 16, kHeight / 2), rightPx = pixel(kWidth / 2 + 16, kHeight / 2);
        EXPECT_TRUE(looksLike(left, offset == 0 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}, 40)) << offset;
        EXPECT_TRUE(looksLike(rightPx, offset == 0 ? Rgb{0, 255, 0} : Rgb{255, 0, 0}, 40)) << offset;
    }
}

TEST_F(RendererTest, WaterShaderBuildsAndItsSurfaceMovesWithTheWaveClock) {
    // Installed before the first draw, so that complaints about building the shader during that
    // draw are caught.
    LogCapture log;
    RenderList list = basicList();
    list.cameras[0].background = {0, 0, 0, 1};
    const auto quad = addMesh(list, kQuad);
    const auto water = addMaterial(list, {0.1f, 0.4f, 0.6f, 1}, "Water");
    list.materials[water].floats = {{"_WaveTime", 0}, {"_WaveHeight", 0.2f}};
    addItem(list, quad, water, {0, 0, 0});
    draw(list);
    EXPECT_TRUE(log.linesStartingWith("error: ").empty()) << log.joined();
    const Rgb middle = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.r + middle.g + middle.b, 30) << "the surface is drawn";
    // The top edge rises and falls with the clock: the rows near it change.
    const auto column = [&] {
        std::vector<int> lit;
        // One entry per row, telling whether the surface covers it. The background is black, so
        // blue can come only from the water.
        for (int y = 0; y < kHeight; ++y) lit.push_back(pixel(kWidth / 2, y).b > 10);
        return lit;
    };
    const auto before = column();
    // Assigning replaces the whole set, so the wave height is given again; only the clock differs
    // between the two pictures.
    list.materials[water].floats = {{"_WaveTime", 2.4f}, {"_WaveHeight", 0.2f}};
    draw(list);
    EXPECT_NE(column(), before);
}

// Images inside model files: the encoded bytes are decoded like a file, under their name; a cut-out
// material drops what lies under its alpha cut-off.
TEST_F(RendererTest, TexturesHeldInMemoryAndCutOuts) {
    TempDir dir;
    // Left half opaque red, right half transparent green.
    const std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0};
    std::string error;
    ASSERT_TRUE(writePng(dir.file("halves.png"), 2, 2, rgba, error)) << error;
    // Reads the encoded PNG back unchanged, in binary mode, so the material gets the file's bytes
    // and not decoded pixels.
    std::ifstream in(dir.file("halves.png"), std::ios::binary);
    auto bytes = std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                    std::istreambuf_iterator<char>());
    for (const float cutoff : {0.f, 0.5f}) {
        RenderList list = basicList();
        list.cameras[0].background = {0, 0, 1, 1};
        const auto mat = addMaterial(list, {1, 1, 1, 1});
        list.materials[mat].texturePath = "models/Halves.glb#image0";  // no such file: the bytes are used
        list.materials[mat].textureBytes = bytes;
        list.materials[mat].alphaCutoff = cutoff;
        addItem(list, addMesh(list, kQuad), mat, {0, 0, 0}, Vec3(2));
        draw(list);
        EXPECT_TRUE(looksLike(pixel(kWidth / 2 - 16, kHeight / 2), {255, 0, 0}, 40)) << cutoff;
        // With no cut-off the green texels show in full although their alpha is 0, as the material
        // itself is opaque. At 0.5 they are dropped and the blue background appears.
        EXPECT_TRUE(looksLike(pixel(kWidth / 2 + 16, kHeight / 2), cutoff > 0 ? Rgb{0, 0, 255} : Rgb{0, 255, 0}, 40))
            << cutoff;
    }
}

TEST_F(RendererTest, BrokenInputsGiveOneLineAndAFallback) {
    LogCapture log;
    RenderList list = basicList();
    const auto quad = addMesh(list, kQuad);
    const auto missingTex = addMaterial(list, {1, 1, 1, 1}, "Unlit");
    list.materials[missingTex].texturePath = "/no/such/texture.png";
    addItem(list, quad, missingTex, {-1, 0, 0});
    addItem(list, quad, addMaterial(list, {1, 1, 1, 1}, "NoSuchShader"), {1, 0, 0});
    // Drawn three times, yet each problem is expected in the log once: a broken input must not
    // fill the log frame after frame.
    for (int i = 0; i < 3; ++i) draw(list);
    EXPECT_EQ(log.linesStartingWith("error: renderer: /no/such/texture.png").size(), 1u) << log.joined();
    EXPECT_EQ(log.linesStartingWith("error: renderer: shader 'NoSuchShader'").size(), 1u) << log.joined();
    EXPECT_TRUE(looksLike(pixel(kWidth / 2 - 35, kHeight / 2), {255, 255, 255}));  // white stands in
    EXPECT_TRUE(looksLike(pixel(kWidth / 2 + 35, kHeight / 2), {255, 255, 255}));  // drawn with Standard

    // A minimised window and a mesh with an index past its vertices.
    EXPECT_EQ(renderer_->draw(list, 0, 0).drawCalls, 0);
    // The added triangle 99, 0, 1 points past the quad's four vertices, whose valid indices are 0
    // to 3. The whole mesh is refused, not just that triangle, hence the 0 draw calls.
    MeshData bad = kQuad;
    bad.indices.push_back(99);
    bad.indices.push_back(0);
    bad.indices.push_back(1);
    RenderList broken = basicList();
    addItem(broken, addMesh(broken, bad), addMaterial(broken, {1, 1, 1, 1}), {0, 0, 0});
    // Drops the lines of the first scene, so the check below sees only what this draw reported.
    log.clear();
    EXPECT_EQ(draw(broken).drawCalls, 0);
    EXPECT_TRUE(log.contains("outside its 4 vertices")) << log.joined();
}

TEST_F(RendererTest, AMissingFontGivesOneLinePerSizeAndNoText) {
    LogCapture log;
    UiPainter painter;
    std::string error;
    ASSERT_TRUE(painter.init(builtinShaderDir(), error)) << error;
    painter.setFontPath("/no/such/font.ttf");
    // Two sizes over three frames make six text calls but two log lines: a failure is reported
    // once per size. Painting carries on, and end returns 0 because no text was drawn.
    for (int frame = 0; frame < 3; ++frame) {
        painter.begin(kWidth, kHeight);
        painter.text({{0, 0}, {kWidth, kHeight}}, "Play", 20, {1, 1, 1, 1});
        painter.text({{0, 0}, {kWidth, kHeight}}, "Quit", 30, {1, 1, 1, 1});
        EXPECT_EQ(painter.end(), 0);
    }
    EXPECT_EQ(log.linesStartingWith("error: ui: /no/such/font.ttf").size(), 2u) << log.joined();
}

TEST_F(RendererTest, MaterialParametersReachTheShaderByName) {
    TempDir dir;
    // The built-in shaders (with the parts they include) plus one that shows two named parameters.
    for (const char* name : {"Standard", "Shadow", "Particle"})
        for (const char* ext : {".vert", ".frag"}) {
            std::ifstream in(builtinShaderDir() + "/" + name + ext);
            // The output stream is a temporary that closes at the end of the statement, so the
            // file is complete before the renderer loads it.
            std::ofstream(dir.file(std::string(name) + ext)) << in.rdbuf();
        }
    for (const char* part : {"Features.glsl", "Skinning.glsl", "Lighting.glsl", "Material.glsl"}) {
        std::ifstream in(builtinShaderDir() + "/" + part);
        std::ofstream(dir.file(part)) << in.rdbuf();
    }
    // A mat4 attribute takes four locations in a row, here 3 to 6, one for each column of the
    // item's model matrix.
    std::ofstream(dir.file("Tint.vert"))
        << "#version 330 core\nlayout(location = 0) in vec3 aPosition;\n"
           "layout(location = 3) in mat4 aModel;\nuniform mat4 uViewProj;\n"
           "void main() { gl_Position = uViewProj * (aModel * vec4(aPosition, 1.0)); }\n";
    std::ofstream(dir.file("Tint.frag")) << "#version 330 core\nprecision highp float;\nuniform vec4 _Tint;\n"
                                            "uniform float _Bright;\nout vec4 o;\n"
                                            "void main() { o = vec4(_Tint.rgb * _Bright, 1.0); }\n";
    // Only the vertex half is wrong, as it uses an undeclared name; the fragment half is valid.
    // That is why the log is expected to blame the vertex shader.
    std::ofstream(dir.file("Broken.vert")) << "#version 330 core\nvoid main() { nonsense; }\n";
    std::ofstream(dir.file("Broken.frag")) << "#version 330 core\nvoid main() {}\n";
    // A renderer of its own, since init takes a single shader directory and this one holds the
    // extra shaders.
    GlRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.init(dir.path().string(), error)) << error;

    RenderList list = basicList();
    const auto quad = addMesh(list, kQuad);
    const auto a = addMaterial(list, {1, 1, 1, 1}, "Tint");
    list.materials[a].vectors = {{"_Tint", {0, 1, 0, 1}}};
    list.materials[a].floats = {{"_Bright", 1}};
    // Shares the shader with the first material but not its values. A parameter left over from the
    // quad drawn before would show as magenta instead of black.
    const auto b = addMaterial(list, {1, 1, 1, 1}, "Tint");
    list.materials[b].vectors = {{"_Tint", {1, 0, 1, 1}}};  // no _Bright: it reads 0, not a's 1
    addItem(list, quad, a, {-1, 0, 0});
    addItem(list, quad, b, {1, 0, 0});
    LogCapture log;
    addItem(list, quad, addMaterial(list, {0, 0, 1, 1}, "Broken"), {0, 1.2f, 0});
    renderer.draw(list, kWidth, kHeight);
    EXPECT_TRUE(looksLike(pixel(kWidth / 2 - 35, kHeight / 2), {0, 255, 0}));
    EXPECT_TRUE(looksLike(pixel(kWidth / 2 + 35, kHeight / 2), {0, 0, 0}));
    EXPECT_TRUE(log.contains("error: renderer: shader 'Broken'")) << log.joined();
    EXPECT_TRUE(log.contains("vertex shader does not compile")) << log.joined();
    EXPECT_TRUE(looksLike(pixel(kWidth / 2, kHeight / 2 - 48), {0, 0, 255}));  // drawn with Standard instead
}

TEST_F(RendererTest, ParticlesAreCameraFacingQuads) {
    RenderList list = basicList();
    const auto mat = addMaterial(list, {1, 1, 0, 1});
    // Seen from the side the quads still face the camera.
    list.cameras[0].position = {-5, 0, 0};
    // A turn of 90 degrees about y makes the camera look along +x. Quads fixed in the xy plane
    // would be seen edge-on from here and cover almost nothing.
    list.cameras[0].rotation = quatFromEuler({0, 90, 0});
    // Both particles use one material, so they are expected in a single draw call. Their white
    // leaves the material's yellow unchanged.
    for (float z : {-1.f, 1.f}) list.particles.push_back({{0, 0, z}, 1.f, {1, 1, 1, 1}, mat});
    const RenderStats stats = draw(list);
    keepShot("particles");
    EXPECT_EQ(stats.particles, 2);
    EXPECT_EQ(stats.drawCalls, 1);
    const int yellow = countPixels(pixels(), {255, 255, 0});
    // A disc of radius 16 covers about 804 pixels, so two make some 1600. Asking for 600 leaves
    // room for edge pixels that are too faint to count as yellow.
    EXPECT_GT(yellow, 2 * 300);  // two discs of about 16 px radius at this distance
}

}  // namespace
}  // namespace quorvel::test
