/*
 * Covers the path from a material file to a drawn material, and the light and fog values that go
 * with it. The file tests write JSON and one small texture into an asset folder and load them
 * through the global Assets, so a reference such as tex:Wood is resolved as well. The sharing test
 * works on materials made in code and follows when a drawer stops using the shared one. The light
 * and settings tests compare computed amounts with values worked out by hand, and bad input is
 * judged by the exact error text.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SceneSettings.h"
#include "support/AssetFolder.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class MaterialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path() / "textures");
        // Two rows of four RGB pixels, 4 * 3 * 2 = 24 bytes. The stride passed below is one row, 4
        // * 3 = 12 bytes. LoadWithTextureAndParameters expects this width and height.
        const unsigned char pixels[4 * 3 * 2] = {};
        stbi_write_png(assets.file("textures/Wood.png").c_str(), 4, 2, 3, pixels, 12);
    }
    void write(const std::string& rel, const std::string& text) { assets.write(rel, text); }
    std::shared_ptr<const MaterialAsset> load(const std::string& name, std::string& error) {
        // The cast is not checked at run time, so the "mat" kind and MaterialAsset must stay
        // paired. A failed load gives a null pointer, which the cast passes on, and the reason is
        // left in error.
        return std::static_pointer_cast<const MaterialAsset>(Assets::get().load("mat", name, error));
    }
    AssetFolder assets;
};

TEST_F(MaterialFiles, LoadWithTextureAndParameters) {
    write("materials/Wood.json", R"({"shader": "CurvedWorld", "colour": [1, 0.5, 0, 1], "mainTexture": "tex:Wood",
        "mainTextureOffset": [0.25, 0], "floats": {"_Curvature": 0.002}, "vectors": {"_Offset": [0, -1, 0, 0]}})");
    std::string error;
    auto m = load("Wood", error);
    ASSERT_TRUE(m) << error;
    const Material& mat = *m->shared;
    EXPECT_EQ(mat.shader, "CurvedWorld");
    ASSERT_TRUE(mat.mainTexture);
    EXPECT_EQ(mat.mainTexture->width, 4);
    EXPECT_EQ(mat.mainTexture->height, 2);
    EXPECT_FLOAT_EQ(mat.mainTextureOffset.x, 0.25f);
    EXPECT_FLOAT_EQ(mat.getFloat("_Curvature"), 0.002f);
    EXPECT_FLOAT_EQ(mat.getVector("_Offset").y, -1);
    // A name the file does not set returns the caller's fallback, here 7.
    EXPECT_FLOAT_EQ(mat.getFloat("_Missing", 7), 7);
}

TEST_F(MaterialFiles, ErrorsNameFileAndField) {
    write("materials/A.json", R"({"shadr": "X"})");
    write("materials/B.json", R"({"mainTexture": "tex:Nope"})");
    write("materials/C.json", R"({"floats": {"_X": "high"}})");
    struct Row {
        const char* name;
        const char* error;
    };
    // A to C each break one rule: an unknown field, a texture that does not exist and a value of
    // the wrong type. D is never written, so its row only asks that the error names the missing
    // file.
    for (Row r : {Row{"A", "assets/materials/A.json: unknown field 'shadr'"},
                  Row{"B", "assets/materials/B.json: mainTexture: assets/textures/Nope.png: no such texture"},
                  Row{"C", "assets/materials/C.json: floats._X: expected a number"}, Row{"D", "D.json"}}) {
        std::string error;
        EXPECT_FALSE(load(r.name, error));
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

TEST(SharedMaterial, ChangesEveryUserUntilARendererTakesItsOwnCopy) {
    TestWorld t;
    auto shared = std::make_shared<Material>();
    shared->name = "Ground";
    auto* a = t.create("A")->addComponent<MeshDrawer>();
    auto* b = t.create("B")->addComponent<MeshDrawer>();
    a->setSharedMaterial(0, shared);
    b->setSharedMaterial(0, shared);
    a->sharedMaterial(0)->setVector("_Offset", {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(b->drawnMaterial(0)->getVector("_Offset").y, 1) << "one shared material";
    // material() gives this drawer a copy of its own, while sharedMaterial() above hands out the
    // common one. From here on, changes through own reach A alone, and changes to shared reach B
    // but no longer A.
    Material* own = a->material(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(a->material(0), own) << "the copy is made once";
    own->setVector("_Offset", {0, 5, 0, 0});
    EXPECT_FLOAT_EQ(b->drawnMaterial(0)->getVector("_Offset").y, 1);
    EXPECT_FLOAT_EQ(a->drawnMaterial(0)->getVector("_Offset").y, 5);
    shared->setFloat("_Fade", 1);
    EXPECT_FALSE(a->drawnMaterial(0)->hasFloat("_Fade")) << "the copy no longer follows the shared one";
    // Only slot 0 was filled. Asking for slot 3 returns null and logs the single error expected
    // below, so nothing earlier in the test may log one.
    EXPECT_EQ(a->material(3), nullptr);
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: A MeshDrawer.sharedMaterial: no material in slot 3 (1 slots)"});
}

TEST(Light, ReachTable) {
    TestWorld t;
    SceneObject* o = t.create("Lamp");
    auto* l = o->addComponent<Light>();
    l->range = 10;
    l->spotAngle = 60;
    struct Row {
        LightType type;
        Vec3 point;
        float reach;
    };
    // With a range of 10 the expected values fit 1 - (d / range)²: at distance 5 that is 1 - 0.25
    // = 0.75, and at 10 it is 0. A directional light ignores distance. The last spot point lies
    // about 79 degrees off the z axis, outside the 60 degree cone, so it gets nothing although it
    // is within range.
    for (Row r : {Row{LightType::Directional, {100, 0, 0}, 1}, Row{LightType::Point, {0, 0, 0}, 1},
                  Row{LightType::Point, {5, 0, 0}, 0.75f}, Row{LightType::Point, {10, 0, 0}, 0},
                  Row{LightType::Spot, {0, 0, 5}, 0.75f}, Row{LightType::Spot, {5, 0, 1}, 0}}) {
        l->type = r.type;
        EXPECT_NEAR(l->attenuationAt(r.point), r.reach, 1e-5) << enumName(r.type) << " " << r.point.x;
    }
    // The light is still a spot from the last row and the point is on its axis, so only the
    // disabled state can make this zero.
    l->setEnabled(false);
    EXPECT_EQ(l->attenuationAt({0, 0, 1}), 0);
}

TEST(SceneSettings, ReadsFogAndIntensitiesAndReportsEachBadField) {
    TestWorld t;
    SceneSettings& s = SceneSettings::of(t.world());
    std::vector<std::string> errors;
    EXPECT_TRUE(s.fromJson(Json::parse(R"({"ambientIntensity": 0.5, "reflectionIntensity": 0.25,
        "fog": {"on": true, "start": 40, "end": 180, "colour": [0.7, 0.8, 0.9, 1]}})"), errors));
    EXPECT_FLOAT_EQ(s.ambientIntensity, 0.5f);
    // Fog rises linearly from start to end: (110 - 40) / (180 - 40) = 0.5. Before the start it
    // stays at 0 and past the end at 1.
    EXPECT_FLOAT_EQ(s.fogAmount(110), 0.5f);
    EXPECT_FLOAT_EQ(s.fogAmount(10), 0);
    EXPECT_FLOAT_EQ(s.fogAmount(500), 1);
    // Reading goes on after a bad field: both errors are collected, and the valid end of 10 is
    // still applied although the call returns false.
    EXPECT_FALSE(s.fromJson(Json::parse(R"({"ambient": 1, "fog": {"on": "yes", "end": 10}})"), errors));
    EXPECT_EQ(errors, (std::vector<std::string>{"settings.ambient: unknown field",
                                                "settings.fog.on: expected a boolean, got a string"}));
    EXPECT_TRUE(s.fog.on) << "a bad field keeps its value";
    EXPECT_FLOAT_EQ(s.fog.end, 10);
    EXPECT_EQ(s.toJson()["fog"]["end"], 10.0);
}

}  // namespace
