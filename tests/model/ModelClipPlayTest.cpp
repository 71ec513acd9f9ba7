// Model clips in controllers: a controller clip that includes a model's clip under the path where
// the model sits, and the shipped person's one-shot clips, which end and hold their last pose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/GltfFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/core/SceneObject.h"
#include "platform/model/ModelAsset.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

float angle(const Quat& a, const Quat& b) { return glm::degrees(2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b))))); }

// The controller sits on "Rig"; the model two levels below it, as the guns hold theirs.
const char* kRigScene = R"({ "objects": [ { "name": "Rig", "components": [
    { "type": "AnimationController", "controller": "anim:Rig" } ],
    "children": [ { "name": "Body", "children": [ { "name": "Walker", "model": "model:Strip" } ] } ] } ] })";

TEST(ModelClipPlay, AnIncludedClipMovesTheModelBelowTheControllerShiftedByItsStart) {
    registerModelAssets();
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    assets.write("anim/Rig.json", R"({ "clips": { "bendLate": { "loop": false,
        "curves": [ { "node": "Body", "property": "position", "keys": [ [0, 0, 0, 0], [2, 0, 0, 4] ] } ],
        "include": [ { "clip": "model:Strip/Bend", "under": "Body/Walker", "at": 0.5 } ] } },
      "layers": [ { "name": "Base", "states": [ { "name": "Bend", "clip": "bendLate" } ] } ] })");
    assets.scene("Rig", kRigScene);
    std::string error;
    auto graph = std::static_pointer_cast<const AnimationGraph>(Assets::get().load("anim", "Rig", error));
    ASSERT_TRUE(graph) << error;
    const Motion& clip = *graph->layers[0].states[0].motion;
    EXPECT_FLOAT_EQ(clip.length, 2.f) << "its own curve is the longer";
    EXPECT_EQ(clip.included, std::vector<std::string>{"model:Strip/Bend"});

    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Rig")) << tw.log().joined();
    SceneObject* rig = tw.world().find("Rig");
    SceneObject* hip = rig->findChild("Body/Walker/Hip");
    SceneObject* knee = rig->findChild("Body/Walker/Hip/Knee");
    ASSERT_TRUE(hip && knee);
    tw.step(4, 0.1);  // 0.4 s: the model's clip has not begun
    EXPECT_LT(angle(knee->localRotation(), Quat(1, 0, 0, 0)), 0.5f);
    EXPECT_FLOAT_EQ(hip->localPosition().y, 0.f);
    tw.step(6, 0.1);  // 1.0 s: half way through the bend, the hip stepped up
    EXPECT_NEAR(angle(knee->localRotation(), Quat(1, 0, 0, 0)), 45.f, 1.f);
    EXPECT_FLOAT_EQ(hip->localPosition().y, 1.f);
    EXPECT_NEAR(rig->findChild("Body")->localPosition().z, 2.f, 0.05f) << "the clip's own curve plays alongside";
    EXPECT_FALSE(tw.log().contains("error")) << tw.log().joined();
}

TEST(ModelClipPlay, BadIncludesAreOneLocatedError) {
    registerModelAssets();
    AssetsFixture assets;
    assets.write("models/Strip.glb", text(skinnedStrip().glb()));
    struct Case {
        const char* include;
        const char* expected;
    };
    const Case cases[] = {
        {R"({ "clip": "motion:Walk" })", "not a model clip"},
        {R"({ "clip": "model:Strip/Bnd" })", "no clip named 'Bnd'"},
        {R"({ "clip": "model:Strip/Bend", "at": -1 })", "at must be a number >= 0"},
        {R"({ "clip": "model:Strip/Bend", "under": 3 })", "under must be a path"},
        {R"({ "clip": "model:Strip/Bend", "speed": 2 })", "unknown field 'speed'"},
        {R"({ "under": "Body" })", "needs a \"clip\""},
    };
    for (const Case& c : cases) {
        assets.write("anim/Bad.json", std::string(R"({ "clips": { "late": { "include": [ )") + c.include +
                                          R"( ] } }, "layers": [ { "states": [ { "name": "S", "clip": "late" } ] } ] })");
        std::string error;
        EXPECT_FALSE(Assets::get().load("anim", "Bad", error)) << c.include;
        EXPECT_NE(error.find("clips.late: include"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The shipped person: "hit" flinches and recovers, "fall" ends lying on its back. Each plays once
// from the file's own marking (the states say nothing of looping) and then holds its last pose.
TEST(ModelClipPlay, ThePersonsHitAndFallPlayOnceAndHoldTheirEnd) {
    registerModelAssets();
    AssetsFixture assets;
    assets.write("models/Person.glb", readFile(std::string(QUORVEL_ASSETS_DIR) + "/models/Person.glb"));
    assets.write("anim/Once.json", R"({ "parameters": [ { "name": "fall", "type": "bool" } ], "layers": [ { "states": [
        { "name": "Hit", "clip": "model:Person/hit", "transitions": [ { "to": "Fall", "conditions": [ { "param": "fall" } ], "duration": 0 } ] },
        { "name": "Fall", "clip": "model:Person/fall" } ] } ] })");
    assets.scene("Once", R"({ "objects": [ { "name": "Person", "model": "model:Person",
        "components": [ { "type": "AnimationController", "controller": "anim:Once" } ] } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Once")) << tw.log().joined();
    SceneObject* person = tw.world().find("Person");
    auto* anim = person->getComponent<AnimationController>();
    SceneObject* head = person->findChild("Person/root/hips/spine/chest/neck/head");
    SceneObject* hips = person->findChild("Person/root/hips");
    ASSERT_TRUE(anim && head && hips);
    const float dt = 1.f / 60;

    // hit: 0.7 s. Mid-flinch the head is thrown back; at the end and long after, it is where it ended.
    tw.step(21, dt);
    const Quat flinch = head->rotation();
    tw.step(24, dt);
    const Quat end = head->rotation();
    EXPECT_GT(angle(flinch, end), 10.f) << "the flinch moves the head";
    tw.step(21, dt);  // 1.1 s: a loop would be mid-flinch again
    EXPECT_LT(angle(head->rotation(), end), 0.5f);
    EXPECT_EQ(anim->currentStateName(0), "Hit");

    // fall: 1.4 s, ends lying. Two lengths later the hips are still on the ground.
    const float standing = hips->position().y;
    anim->setBool("fall", true);
    tw.step(90, dt);
    const float lying = hips->position().y;
    EXPECT_LT(lying, standing * 0.4f);
    tw.step(120, dt);
    EXPECT_NEAR(hips->position().y, lying, 1e-3f);
    EXPECT_EQ(anim->currentStateName(0), "Fall");
    EXPECT_FALSE(tw.log().contains("error")) << tw.log().joined();
}

}  // namespace
}  // namespace quorvel::test
