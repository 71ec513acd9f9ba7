// glTF import: what a model holds after import, the objects a "model:" reference
// builds, clips played by name, skinning's palette and posed bounds, and broken
// files (each one located error, nothing built, nothing crashes).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "model/GltfFixture.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/model/ModelAsset.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

// Building from the iterator pair keeps zero bytes. A binary glTF file is full of them, and a
// string made from a plain char pointer would end at the first one.
std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Registration runs before each load, and many tests here load in a loop, so registerModelAssets
// has to bear being called again and again. A failed import comes back as a null pointer with the
// reason in `error`. The static cast is unchecked: it is right only as long as the kind "model"
// yields a ModelAsset.
std::shared_ptr<const ModelAsset> load(const std::string& name, std::string& error) {
    registerModelAssets();
    return std::static_pointer_cast<const ModelAsset>(Assets::get().load("model", name, error));
}

// Compares by the distance between the two points, not axis by axis. A NaN in either vector fails
// too, because no comparison with NaN is true.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(a - b), tolerance)
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

// The fixture's two faces have 4 vertices and 6 indices each, and the import joins them into one
// mesh. Submesh 1 therefore starts at index 6, and its first index is 0 + 4 = 4 in the shared
// vertex list. The numbers 4, 6, 7 and 8 used below all follow from that layout, so a change to
// the fixture's faces moves them.
TEST(ModelImport, PrimitivesBecomeSubMeshesWithTheirOwnMaterials) {
    AssetsFixture assets;
    assets.write("models/Box.glb", text(twoPrimitiveBox().glb()));
    std::string error;
    auto model = load("Box", error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 2u);
    EXPECT_EQ(model->nodes[0].name, "Root");
    EXPECT_EQ(model->nodes[1].name, "Box");
    EXPECT_EQ(model->nodes[1].parent, 0);
    expectNear(model->nodes[1].position, {-1, 2, 3});  // X mirrored into the engine's left-handed space
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelMesh& mm = model->meshes[0];
    ASSERT_EQ(mm.mesh->subMeshCount(), 2u);
    EXPECT_EQ(mm.mesh->subMesh(1).firstIndex, 6u);
    EXPECT_EQ(mm.mesh->positions.size(), 8u);
    EXPECT_EQ(mm.mesh->indices[6], 4u) << "the second primitive's indices follow its vertices";
    // Faces still look outwards after the mirror: the front face's triangles turn about -Z... as seen from +Z.
    const Vec3 a = mm.mesh->positions[mm.mesh->indices[6]], b = mm.mesh->positions[mm.mesh->indices[7]],
               c = mm.mesh->positions[mm.mesh->indices[8]];
    // The cross product of two edges points to the side from which the triangle counts as front.
    // Mirroring one axis turns that direction round, so the importer has to reorder the corners as
    // well; a positive dot product with the stored normal shows that both still agree.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mm.mesh->normals[4]), 0) << "winding follows the normal";
    EXPECT_NEAR(mm.mesh->uvs[4].y, 0, 1e-6) << "v flipped: the file's top row is v = 1 here";
    ASSERT_EQ(mm.materials.size(), 2u);
    const Material& red = *mm.materials[0];
    EXPECT_EQ(red.name, "Red");
    EXPECT_EQ(red.colour, Colour(1, 0, 0, 1));
    // glTF stores roughness while the material holds glossiness, its complement: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(red.getFloat("_Glossiness"), 0.75f);
    EXPECT_FLOAT_EQ(red.getFloat("_Metallic"), 0);
    EXPECT_EQ(red.alphaMode, AlphaMode::Opaque);
    const Material& glass = *mm.materials[1];
    EXPECT_EQ(glass.alphaMode, AlphaMode::Blend);
    EXPECT_FLOAT_EQ(glass.colour.a, 0.5f);
    ASSERT_TRUE(glass.mainTexture);
    EXPECT_EQ(glass.mainTexture->width, 2);
    ASSERT_TRUE(glass.mainTexture->encoded);
    // The texture keeps the picture's original encoded bytes beside its decoded size, so they can
    // be compared with the PNG byte for byte.
    EXPECT_EQ(*glass.mainTexture->encoded, tinyPng());
    // The model's bounds include the node's placement: a unit box centred on (-1, 2, 3) reaches
    // half a unit to each side, so x runs from -1.5 to -0.5.
    expectNear(model->bounds.min, {-1.5f, 1.5f, 2.5f});
    expectNear(model->bounds.max, {-0.5f, 2.5f, 3.5f});
}

// Two text models are written from one builder. Box finds its buffer and its picture by paths
// relative to the model's folder, while Sneaky names a buffer two folders up, which is above the
// assets folder.
TEST(ModelImport, TextFormWithItsBufferBesideItAndNothingOutsideTheAssets) {
    AssetsFixture assets;
    GltfBuilder box = twoPrimitiveBox();
    // The box placed by a matrix this time: 1, 2, 3 and a quarter turn that takes the file's +Z to its +X.
    box.doc["nodes"][1].erase("translation");
    // glTF lists a matrix column by column. The third column (1, 0, 0) is where the file's +Z
    // goes, and the last one holds the position 1, 2, 3. The node's translation is removed first
    // because glTF does not allow a matrix and separate placement fields on the same node.
    box.doc["nodes"][1]["matrix"] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    assets.write("models/Sneaky.gltf", box.gltf("../../secret.bin"));
    box.doc["images"][0] = {{"uri", "textures/Glass.png"}};  // beside the model, in a folder of its own
    assets.write("models/textures/Glass.png", text(tinyPng()));
    assets.write("models/Box.gltf", box.gltf("Box.bin"));
    assets.write("models/Box.bin", text(box.bin));
    // A complete, usable buffer is put outside the assets folder, so Sneaky cannot be turned down
    // merely because its data is missing or short. The check on the error text then pins the
    // refusal to the path itself.
    std::ofstream(assets.outside() / "secret.bin", std::ios::binary) << text(box.bin);
    std::string error;
    auto model = load("Box", error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->meshes.at(0).mesh->subMeshCount(), 2u);
    const ModelNode& placed = model->nodes.at(1);
    // The matrix is taken apart into position, rotation and scale, and each part is mirrored: x =
    // 1 in the file becomes -1 here. The scale stays 1, so neither the turn nor the mirror leaks
    // into it.
    expectNear(placed.position, {-1, 2, 3});
    expectNear(placed.rotation * Vec3(0, 0, 1), {-1, 0, 0});  // the file's +X is our -X
    expectNear(placed.scale, Vec3(1));
    const Texture* glass = model->meshes.at(0).materials.at(1)->mainTexture.get();
    ASSERT_TRUE(glass && glass->encoded);
    EXPECT_EQ(*glass->encoded, tinyPng());
    EXPECT_FALSE(load("Sneaky", error));
    EXPECT_NE(error.find("models/Sneaky.gltf"), std::string::npos) << error;
    EXPECT_NE(error.find("leaves assets/"), std::string::npos) << error;
}

// Reads the imported skin and curves directly, with no world or playback involved, so a failure
// here lies in the import and not in the animation code.
TEST(ModelImport, SkinAndClipsWithLinearAndStepKeys) {
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    std::string error;
    auto model = load("Strip", error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->skins.size(), 1u);
    const ModelSkin& skin = model->skins[0];
    ASSERT_EQ(skin.joints.size(), 2u);
    EXPECT_EQ(model->nodes[static_cast<std::size_t>(skin.joints[1])].name, "Knee");
    // Column 3 of a glm matrix is its translation. The Knee sits at y = 0.5 in the bind pose, so
    // its inverse bind matrix moves points down by 0.5.
    expectNear(Vec3(skin.inverseBind[1][3]), {0, -0.5f, 0});
    const Mesh& mesh = *model->meshes.at(0).mesh;
    ASSERT_TRUE(mesh.skinned());
    // The middle row of the strip belongs to both joints, so its first vertex is weighted half to
    // the Hip and half to the Knee.
    EXPECT_EQ(mesh.weights[2], Vec4(0.5f, 0.5f, 0, 0));
    ASSERT_EQ(mesh.jointBounds.size(), 2u);
    // Joint bounds are kept in the mesh's bind-pose space: the lowest vertex the Knee moves lies
    // at y = 0.5. Measured from the joint itself it would be 0.
    EXPECT_FLOAT_EQ(mesh.jointBounds[1].min.y, 0.5f);

    const Motion* bend = model->clip("Bend");
    ASSERT_TRUE(bend);
    EXPECT_TRUE(bend->loop);
    EXPECT_FLOAT_EQ(bend->length, 1);
    ASSERT_EQ(bend->curves.size(), 2u);
    // Curves address their node by its path from the model's top, not by its index in the file, so
    // a clip can be applied to any object that holds the same hierarchy.
    EXPECT_EQ(bend->curves[0].node, "Hip/Knee");
    // A sampled rotation comes as x, y, z, w, but the quaternion's constructor takes w first,
    // hence the reordering on the next line.
    const Vec4 half = bend->curves[0].sample(0.5f);
    const Quat q(half.w, half.x, half.y, half.z);
    expectNear(q * Vec3(0, 1, 0), glm::normalize(Vec3(1, 1, 0)));  // 45 degrees of the 90, towards +X after the mirror
    EXPECT_EQ(bend->curves[1].blend, KeyBlend::Step);
    // A step curve holds the previous key until the next key's time and takes the new value
    // exactly on it: 0 at 0.49 s, 1 at 0.5 s.
    EXPECT_FLOAT_EQ(bend->curves[1].sample(0.49f).y, 0);
    EXPECT_FLOAT_EQ(bend->curves[1].sample(0.5f).y, 1);
    ASSERT_TRUE(model->clip("Still"));
    EXPECT_FALSE(model->clip("Still")->loop) << "extras.loop";
}

// The walker stands at x = 10 so that world space and model space give different numbers; at the
// origin a mix-up of the two would go unnoticed.
const char* kStripScene = R"({ "objects": [ { "name": "Walker", "position": [10, 0, 0], "model": "model:Strip" } ] })";

TEST(ModelImport, ASceneObjectGetsTheHierarchyAndPlaysItsClipsByName) {
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    assets.scene("Walk", kStripScene);
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Walk")) << tw.log().joined();
    SceneObject* walker = tw.world().find("Walker");
    ASSERT_TRUE(walker);
    SceneObject* knee = walker->findChild("Hip/Knee");
    SceneObject* strip = walker->findChild("Strip");
    ASSERT_TRUE(knee && strip);
    auto* drawer = strip->getComponent<MeshDrawer>();
    auto* skin = strip->getComponent<SkinnedMesh>();
    ASSERT_TRUE(drawer && skin);
    EXPECT_EQ(skin->jointCount(), 2u);
    // Each palette matrix takes a vertex from the bind pose to the current pose, relative to the
    // model. With nothing playing that is the identity, even though the walker stands 10 m away
    // from the origin.
    for (const Mat4& m : skin->updatePalette()) EXPECT_EQ(m, Mat4(1)) << "the bind pose";
    const Bounds rest = drawer->bounds();
    expectNear(rest.max, {10.1f, 1, 0});

    auto* animation = walker->getComponent<Animation>();
    ASSERT_TRUE(animation);
    animation->play("Bend");
    // Two steps of 0.25 s bring the clip to 0.5 s, which is half of the linear bend and exactly
    // the time of the hip's step key.
    tw.step(2, 0.25);
    // Half way: the knee has turned 45 degrees, the hip stepped up by 1 m.
    expectNear(knee->position(), {10, 1.5f, 0}, 1e-3f);
    // The palette is recomputed from the joints as they stand now, before palette() is read; the
    // earlier call filled it for the bind pose.
    skin->updatePalette();
    const Mat4& kneePalette = skin->palette()[1];
    // The strip's top row (0.5 m above the knee in the bind pose) swings towards +X.
    const Vec3 top = Vec3(kneePalette * Vec4(0, 1, 0, 1));
    // The knee is at y = 0.5 + 1 = 1.5 and the top row lies 0.5 further along the 45 degree
    // direction, which gives about (0.354, 1.854, 0). There is no 10 in x because the palette
    // works in model space.
    expectNear(top, Vec3(0, 1.5f, 0) + glm::normalize(Vec3(1, 1, 0)) * 0.5f, 1e-3f);
    const Bounds posed = drawer->bounds();
    // The same top row in world space lies near (10.354, 1.854), so the limits 1.8 and 10.3 hold
    // only if the box follows the joints. The rest box ends at y = 1 and x = 10.1.
    EXPECT_GT(posed.max.y, 1.8f) << "bounds follow the pose";
    EXPECT_GT(posed.max.x, 10.3f);
    EXPECT_FALSE(posed.contains({10, 0.1f, 0})) << "the hip has left the bind pose's place";

    animation->play("Nope");
    EXPECT_TRUE(tw.log().contains("no clip named 'Nope'"));
}

// Two copies come from one loaded template and only the first one plays. Any joints, clip time or
// bounds held in common would show up as movement in the second copy.
TEST(ModelImport, TemplateCopiesEachGetTheirOwnHierarchyAndClips) {
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    assets.templ("Walker", R"({ "name": "Walker", "model": "model:Strip", "children": [ { "name": "Badge" } ] })");
    TestWorld tw;
    std::string error;
    auto tmpl = loadTemplate("Walker", error);
    ASSERT_TRUE(tmpl) << error;
    SceneObject* a = instantiate(tw.world(), *tmpl, Vec3(0), Quat(1, 0, 0, 0));
    SceneObject* b = instantiate(tw.world(), *tmpl, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b) << tw.log().joined();
    ASSERT_EQ(a->children().size(), 3u) << "Strip, Hip, then the entry's own Badge";
    EXPECT_EQ(a->children()[2]->name(), "Badge");
    a->getComponent<Animation>()->play("Bend");
    // Six steps of 0.1 s reach 0.6 s, safely past the hip's step at 0.5 s, so rounding in the
    // summed time cannot decide the result.
    tw.step(6, 0.1);
    expectNear(a->findChild("Hip")->position(), {0, 1, 0});
    expectNear(b->findChild("Hip")->position(), {5, 0, 0});  // the other copy did not move
    EXPECT_NE(a->findChild("Strip")->getComponent<MeshDrawer>()->bounds().max.y,
              b->findChild("Strip")->getComponent<MeshDrawer>()->bounds().max.y);
}

// A controller state can name a model's clip directly, without a clip of its own that includes it.
// No play call is needed: stepping the world runs the layer's only state.
TEST(ModelImport, ControllerStatesPlayClipsInsideAModel) {
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    assets.write(
        "anim/Legs.json",
        R"({ "layers": [ { "name": "Base", "states": [ { "name": "Bend", "clip": "model:Strip/Bend" } ] } ] })");
    assets.write(
        "anim/Typo.json",
        R"({ "layers": [ { "name": "Base", "states": [ { "name": "Bend", "clip": "model:Strip/Bnd" } ] } ] })");
    assets.scene("Walk", R"({ "objects": [ { "name": "Walker", "model": "model:Strip",
        "components": [ { "type": "AnimationController", "controller": "anim:Legs" } ] } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Walk")) << tw.log().joined();
    SceneObject* walker = tw.world().find("Walker");
    tw.step(6, 0.1);
    expectNear(walker->findChild("Hip")->position(), {0, 1, 0}, 1e-4f);
    std::string error;
    // The misspelt clip is caught when the controller is loaded, not when the state first plays,
    // and the error names the model file in which the clip was looked for.
    EXPECT_FALSE(Assets::get().load("anim", "Typo", error));
    EXPECT_NE(error.find("models/Strip.glb: no clip named 'Bnd'"), std::string::npos) << error;
}

// Each case breaks a copy of a fixture; the import ends with one line naming the file and the place.
struct Broken {
    const char* what;
    // Edits the builder before it is turned into file bytes, so a case may change the JSON, the
    // binary buffer or both.
    std::function<void(GltfBuilder&)> breakIt;
    const char* expected;  // in the error line
};

TEST(ModelImport, BrokenFilesGiveOneLocatedErrorAndNoModel) {
    // The count that wraps is 2^62. Times 12 bytes for three floats it is 3 * 2^64, which is 0 in
    // 64-bit arithmetic, so a bounds check that simply multiplies would accept it. The view offset
    // of 2^62 tries the same limits from the offset's side.
    const Broken cases[] = {
        {"index past the vertices",
         [](GltfBuilder& b) { b.bin[b.doc["bufferViews"][5]["byteOffset"].get<std::size_t>()] = 200; },
         "node 'Box' (mesh 'BoxMesh', primitive 0): index 200 (at 0) outside its 4 vertices"},
        {"accessor past its buffer", [](GltfBuilder& b) { b.doc["accessors"][0]["count"] = 4000; },
         "reads past the end"},
        {"a count that wraps around", [](GltfBuilder& b) { b.doc["accessors"][0]["count"] = std::size_t{1} << 62; },
         "reads past the end"},
        {"a view past the file", [](GltfBuilder& b) { b.doc["bufferViews"][1]["byteOffset"] = std::size_t{1} << 62; },
         "models/Bad.glb: "},
        {"not a number",
         [](GltfBuilder& b) {
             // JSON has no way to write NaN, but the binary buffer does. Byte 4 is the second
             // float of the first element, so the error has to name element 0.
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(b.bin.data() + 4, &nan, 4);
         },
         "node 'Box' (mesh 'BoxMesh', primitive 0), accessor 0: element 0 is not a finite number"},
        {"lines", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][1]["mode"] = 1; },
         "primitive 1): mode 1 is not supported"},
        {"missing material", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["material"] = 7; },
         "material 7 does not exist"},
        {"node cycle", [](GltfBuilder& b) { b.doc["nodes"][1]["children"] = {0}; }, "node 'Root': is reached twice"},
        {"missing mesh", [](GltfBuilder& b) { b.doc["nodes"][1]["mesh"] = 3; }, "node 'Box': mesh 3 does not exist"},
        {"far away",
         [](GltfBuilder& b) {
             b.doc["nodes"][1]["translation"] = {0, 1e6, 0};
         },
         "node 'Box': lies more than 10 km out"},
        {"texture without image", [](GltfBuilder& b) { b.doc["textures"][0]["source"] = 4; },
         "material 'Glass': texture 0 has no image"},
        {"image that is no picture", [](GltfBuilder& b) { b.doc["images"][0]["bufferView"] = 0; },
         "image 0 is not a readable PNG or JPEG"},
        {"an image's view past its buffer",
         [](GltfBuilder& b) {
             // The image's own view is looked up through the document, so the case does not depend
             // on the order in which the fixture adds its views. A length of 1 MiB is far more
             // than the small buffer holds.
             const std::size_t view = b.doc["images"][0]["bufferView"].get<std::size_t>();
             b.doc["bufferViews"][view]["byteLength"] = 1 << 20;
         },
         "image 0: its buffer view runs past the end of its buffer"},
        {"no version", [](GltfBuilder& b) { b.doc.erase("asset"); }, "models/Bad.glb: "},
        {"a required extension",
         [](GltfBuilder& b) { b.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "models/Bad.glb: extensionsRequired: needs 'KHR_draco_mesh_compression', which is not supported"},
    };
    for (const Broken& c : cases) {
        // Every case gets a fresh folder and a fresh copy of the fixture. Without that, one break
        // would carry over into the next case, and the error found might belong to the earlier
        // one.
        AssetsFixture assets;
        GltfBuilder b = twoPrimitiveBox();
        c.breakIt(b);
        assets.write("models/Bad.glb", text(b.glb()));
        std::string error;
        EXPECT_FALSE(load("Bad", error)) << c.what;
        // rfind with position 0 can match only at the very start, so this demands that the line
        // begins with the file's name, where a plain find would accept it anywhere.
        EXPECT_EQ(error.rfind("models/Bad.glb: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

// The breaks reach into the buffer through fixed view numbers: 2 for joints, 3 for weights, 5 for
// inverse binds and 6 for the first clip's key times. They follow the order in which the fixture
// adds its data, so adding a view earlier in that order would make these cases damage something
// else.
TEST(ModelImport, BrokenSkinsAndClipsGiveOneLocatedErrorAndNoModel) {
    const Broken cases[] = {
        {"weights short of 1",
         [](GltfBuilder& b) {
             // Only the first weight of vertex 0 is overwritten. Its other weights are zero, so
             // the sum in the error is exactly this 0.25.
             const float half = 0.25f;
             std::memcpy(b.bin.data() + b.doc["bufferViews"][3]["byteOffset"].get<std::size_t>(), &half, 4);
         },
         "node 'Strip' (mesh 'StripMesh', primitive 0): weights of vertex 0 sum to 0.25"},
        {"joint outside the skin",
         [](GltfBuilder& b) { b.bin[b.doc["bufferViews"][2]["byteOffset"].get<std::size_t>()] = 5; },
         "node 'Strip': mesh 'StripMesh': vertex 0 uses joint 5 of skin 'Legs', which has 2"},
        {"more joints than the renderer takes",
         [](GltfBuilder& b) {
             // The strip has three nodes, so the new ones start at index 3, and 2 + 70 = 72 joints
             // exceed the limit of 64. Each bone is also added to the scene, or the error would be
             // about a joint outside it. The skin still has only two inverse bind matrices, so the
             // joint limit has to be checked before their number.
             for (int i = 0; i < 70; ++i) {
                 b.doc["nodes"].push_back({{"name", "Bone" + std::to_string(i)}});
                 b.doc["scenes"][0]["nodes"].push_back(3 + i);
                 b.doc["skins"][0]["joints"].push_back(3 + i);
             }
         },
         "node 'Strip': skin 'Legs' has 72 joints; the renderer takes at most 64"},
        {"a projective inverse bind",
         [](GltfBuilder& b) {
             // The matrix is stored by columns, so float 3 is the bottom entry of the first
             // column. An affine matrix has 0 there.
             const float one = 1;
             std::memcpy(b.bin.data() + b.doc["bufferViews"][5]["byteOffset"].get<std::size_t>() + 3 * 4, &one, 4);
         },
         "skin 'Legs': inverse bind matrix 0 is not affine"},
        {"inverse binds short", [](GltfBuilder& b) { b.doc["skins"][0]["joints"].push_back(0); },
         "2 inverse bind matrices for 3 joints"},
        {"joint not in the scene", [](GltfBuilder& b) { b.doc["skins"][0]["joints"][0] = 9; },
         "skin 'Legs': joint node 9 is not in the scene"},
        {"keys going back",
         [](GltfBuilder& b) {
             // Four bytes into the view is the second key's time. Setting it to -1 puts key 1
             // before key 0.
             const float back = -1;
             std::memcpy(b.bin.data() + b.doc["bufferViews"][6]["byteOffset"].get<std::size_t>() + 4, &back, 4);
         },
         "animation 'Bend', channel 0: key times must start at 0 or later and not go back (key 1)"},
        {"a clip of a missing node",
         [](GltfBuilder& b) { b.doc["animations"][0]["channels"][0]["target"]["node"] = 12; },
         "animation 'Bend', channel 0: targets node 12"},
        {"a missing sampler", [](GltfBuilder& b) { b.doc["animations"][0]["channels"][1]["sampler"] = 5; },
         "sampler 5 does not exist"},
    };
    for (const Broken& c : cases) {
        AssetsFixture assets;
        GltfBuilder b = skinnedStrip();
        c.breakIt(b);
        assets.write("models/Bad.glb", text(b.glb()));
        std::string error;
        EXPECT_FALSE(load("Bad", error)) << c.what;
        EXPECT_NE(error.find("models/Bad.glb: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ModelImport, TruncatedAndGarbledFilesNeverCrash) {
    const std::vector<unsigned char> good = skinnedStrip().glb();
    AssetsFixture assets;
    int failures = 0;
    // Every cut length of the header and JSON chunk, then bytes flipped through the file.
    for (std::size_t cut = 0; cut < good.size(); cut += cut < 64 ? 1 : 37) {
        // Cuts below 64 bytes go one byte at a time, which covers the 12-byte file header and the
        // 8-byte header of the first chunk; after that they go in steps of 37. The whole file is
        // never among them, because the cut stays below its size.
        assets.write("models/Cut.glb",
                     text(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))));
        std::string error;
        // Success is allowed here and in the loop below: a cut or a changed byte may leave a file
        // that still reads. What is required is that the load returns and that a refusal names the
        // file.
        if (!load("Cut", error)) {
            ++failures;
            EXPECT_NE(error.find("models/Cut.glb"), std::string::npos) << error;
        }
    }
    // Keeps the loop from passing emptily: if no cut file were refused, none of the error checks
    // above would have run.
    EXPECT_GT(failures, 0);
    for (std::size_t at = 0; at < good.size(); at += 7) {
        std::vector<unsigned char> bad = good;
        // Exclusive or with a non-zero value always changes the byte, so no round tests the good
        // file by accident.
        bad[at] ^= 0xA5;
        assets.write("models/Flip.glb", text(bad));
        std::string error;
        if (!load("Flip", error)) {
            EXPECT_NE(error.find("models/Flip.glb"), std::string::npos) << error;
        }
    }
}

// A variant ("model:Box@Curved") draws the same file with another shader, apart from the plain
// model; material fields reach its shared materials by name ("mat:model:Box@Curved/Red").
TEST(ModelImport, AShaderVariantIsItsOwnCopyAndItsMaterialsAreReachableByName) {
    AssetsFixture assets;
    assets.write("models/Box.glb", text(twoPrimitiveBox().glb()));
    // A variant's shader must be one the renderer has.
    assets.write("shaders/Curved.vert", "");
    assets.write("shaders/Curved.frag", "");
    // The panel lists the variant's materials in the opposite order to the model, Glass and then
    // Red. A lookup that went by position instead of by name would therefore hand back the wrong
    // ones.
    assets.scene("Two", R"({ "objects": [
        { "name": "Plain", "model": "model:Box" },
        { "name": "Bent", "model": "model:Box@Curved" },
        { "name": "Panel", "components": [ { "type": "MeshDrawer", "mesh": "box",
          "materials": [ "mat:model:Box@Curved/Glass", "mat:model:Box@Curved/Red" ] } ] } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Two")) << tw.log().joined();
    // Gives null if the object, the child or the drawer is missing, so a single assertion covers
    // all three lookups. An empty node name means the object itself.
    auto drawerOf = [&](const char* name, const char* node) -> MeshDrawer* {
        SceneObject* o = tw.world().find(name);
        if (o && *node) o = o->findChild(node);
        return o ? o->getComponent<MeshDrawer>() : nullptr;
    };
    MeshDrawer* plain = drawerOf("Plain", "Root/Box");
    MeshDrawer* bent = drawerOf("Bent", "Root/Box");
    MeshDrawer* panel = drawerOf("Panel", "");
    ASSERT_TRUE(plain && bent && panel);
    EXPECT_EQ(plain->sharedMaterial(0)->shader, "Standard");
    EXPECT_EQ(bent->sharedMaterial(0)->shader, "Curved");
    EXPECT_EQ(bent->sharedMaterial(1)->shader, "Curved");
    EXPECT_EQ(bent->sharedMaterial(0)->colour, plain->sharedMaterial(0)->colour) << "same file, same values";
    // Sharing is judged by comparing the materials themselves, not their values. The plain model
    // and the variant must hold different ones, although the colours just compared are equal.
    EXPECT_NE(bent->sharedMaterial(0), plain->sharedMaterial(0));
    // The very materials the variant's drawers share: a parameter written through one reaches both.
    EXPECT_EQ(panel->sharedMaterial(0), bent->sharedMaterial(1));
    EXPECT_EQ(panel->sharedMaterial(1), bent->sharedMaterial(0));
    // A clean log for the good scene shows that the errors expected further down come from the bad
    // names and not from the setup.
    EXPECT_TRUE(tw.log().linesStartingWith("error: ").empty()) << tw.log().joined();

    struct Case {
        const char* entry;
        const char* says;
    };
    // A malformed name is one line saying what is wrong with it, not a missing file.
    const Case cases[] = {
        {R"({ "name": "X", "model": "model:Box@Cur-ved" })",
         "X: model: \"model:Box@Cur-ved\": the shader name \"Cur-ved\" is not letters and digits"},
        {R"({ "name": "X", "model": "model:Box@" })", "X: model: \"model:Box@\": no shader after '@'"},
        {R"({ "name": "X", "model": "model:@Curved" })", "X: model: \"model:@Curved\": the model's name is empty"},
        {R"({ "name": "X", "model": "model:" })", "X: model: \"model:\": the model's name is empty"},
        {R"({ "name": "X", "model": "model:Box@Curved@Unlit" })", "X: model: \"model:Box@Curved@Unlit\": more than one '@'"},
        {R"({ "name": "X", "model": "model:Box@Bent" })",
         "X: model: \"model:Box@Bent\": no shader \"Bent\" (shaders/Bent.vert and .frag)"},
        {R"({ "name": "X", "components": [ { "type": "MeshDrawer", "materials": [ "mat:model:Box@Bent/Red" ] } ] })",
         "model \"Box@Bent\": no shader \"Bent\""},
        {R"({ "name": "X", "components": [ { "type": "MeshDrawer", "materials": [ "mat:model:Box@Curved/Nope" ] } ] })",
         "models/Box.glb: no material named 'Nope'"},
        {R"({ "name": "X", "components": [ { "type": "MeshDrawer", "materials": [ "mat:model:Box" ] } ] })",
         "expected \"<model>/<material>\""},
        {R"({ "name": "X", "components": [ { "type": "MeshDrawer", "materials": [ "mat:model:Bx@Curved/Red" ] } ] })",
         "models/Bx.glb: no such model"},
    };
    for (const Case& c : cases) {
        assets.scene("Bad", std::string(R"({ "objects": [ )") + c.entry + " ] }");
        // A new world for each entry gives each its own log, so a message left by an earlier entry
        // cannot satisfy the check.
        TestWorld bad;
        EXPECT_FALSE(SceneManager::of(bad.world()).loadNow("Bad")) << c.entry;
        EXPECT_TRUE(bad.log().contains(c.says)) << c.entry << "\n" << bad.log().joined();
        // "Dangling" is the wording for a reference whose target is absent, as the last test shows
        // for model:Stirp. These entries have to be explained by their own message instead.
        EXPECT_FALSE(bad.log().contains("dangling")) << c.entry << "\n" << bad.log().joined();
    }
}

// Separates two kinds of failure. A model file that exists but is bad costs the object its model
// while the scene still loads; a reference to a model that does not exist stops the scene.
TEST(ModelImport, ABrokenModelLeavesTheObjectWithoutItAndCheckNamesTheFile) {
    AssetsFixture assets;
    GltfBuilder b = skinnedStrip();
    b.doc["skins"][0]["joints"][0] = 9;
    assets.write("models/Strip.glb", text(b.glb()));
    assets.scene("Walk", kStripScene);
    assets.scene("Typo", R"({ "objects": [ { "name": "Walker", "model": "model:Stirp" } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Walk")) << "bad model data does not stop the scene";
    SceneObject* walker = tw.world().find("Walker");
    ASSERT_TRUE(walker);
    // Nothing of the hierarchy is attached when the import fails, not even the nodes that were
    // sound.
    EXPECT_TRUE(walker->children().empty());
    const auto errors = tw.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 1u);
    // The line leads from the outside in: scene file, object, field, model file, and then the
    // place inside the model.
    EXPECT_NE(errors[0].find("scenes/Walk.json: Walker: model: models/Strip.glb: node 'Strip': skin 'Legs'"),
              std::string::npos)
        << errors[0];
    EXPECT_FALSE(SceneManager::of(tw.world()).loadNow("Typo")) << "a missing model is a dangling reference";

    // The check goes through the asset folder, not the world: it counts the one model file and
    // also reports the Typo scene's reference.
    const CheckReport report = checkAssets();
    EXPECT_EQ(report.models, 1);
    // The bad model is reported once, under its own file. The Walk scene that uses it adds no
    // third error.
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_NE(report.errors[0].find("scenes/Typo.json: Walker: model: dangling reference \"model:Stirp\""),
              std::string::npos)
        << report.errors[0];
    EXPECT_EQ(report.errors[1].rfind("models/Strip.glb: node 'Strip': skin 'Legs': joint node 9", 0), 0u)
        << report.errors[1];
}

}  // namespace
}  // namespace quorvel::test
