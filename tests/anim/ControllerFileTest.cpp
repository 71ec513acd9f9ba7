/*
 * Checks that animation JSON either loads into data the components can play or is refused with a
 * message naming the cause. Parsing is tried first on strings alone, then through Assets on files
 * the test writes itself. The remaining tests attach components to an object in a TestWorld,
 * advance it with t.step(count, seconds), and read back the pose, the drawn material or the log.
 * Controllers and clips are set before the first step, so the expected values follow directly from
 * key values and elapsed time.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "anim/AnimFixture.h"
#include "support/AssetFolder.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/MeshDrawer.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The error field holds a fragment of the expected message, not the whole text, so wording around
// it can change without breaking a row.
struct BadController {
    const char* json;
    const char* error;
};

class ControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(ControllerErrors, NameThePlace) {
    AnimationGraph c;
    std::string error;
    // Every row is well-formed JSON, so the refusal has to come from fromJson and not from the
    // parser.
    EXPECT_FALSE(c.fromJson(Json::parse(GetParam().json), error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Each row is meant to hold one fault, with the rest filled in so that no other check fires first.
// The row that targets the unknown state 'B' has an exitTime, so it cannot fail for lacking a
// condition, and the condition rows point back at "A", which exists. The "F" row relies on a
// parameter without a type being a float. When adding a row, keep everything but the tested fault
// valid.
INSTANTIATE_TEST_SUITE_P(
    Table, ControllerErrors,
    ::testing::Values(
        BadController{R"({"layers": []})", "layers: expected a non-empty array"},
        BadController{R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})",
                      "unknown state 'B'"},
        BadController{R"({"layers": [{"states": [{"name": "A", "clip": "Nope"}]}]})", "no clip named 'Nope'"},
        BadController{R"({"parameters": [{"name": "T", "type": "trigger"}],
                          "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "T", "mode": "ifNot"}]}]}]}]})",
                      "a trigger condition is \"if\""},
        BadController{R"({"parameters": [{"name": "F"}],
                          "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "F", "mode": "equals", "value": 1}]}]}]}]})",
                      "floats compare with greater or less only"},
        BadController{R"({"parameters": [{"name": "B", "type": "bool"}],
                          "layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "B", "mode": "greater", "value": 1}]}]}]}]})",
                      "does not fit a bool parameter"},
        BadController{R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
                      "needs a condition or an exit time"},
        BadController{R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "Q"}]}]}]}]})",
                      "unknown parameter 'Q'"},
        BadController{R"({"parameters": [{"name": "X"}, {"name": "X"}], "layers": [{"states": [{"name": "A"}]}]})",
                      "'X' is listed twice"},
        BadController{R"({"clips": {"C": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
                      "unknown property \"colour\""},
        BadController{R"({"clips": {"C": {"length": 1, "events": [{"time": 2, "op": "X"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
                      "lies after the clip's end"},
        BadController{R"({"clips": {"C": {"curves": [{"property": "position", "keys": [[1, 0, 0, 0], [0, 1, 1, 1]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
                      "times must not go back"},
        BadController{R"({"clips": {"C": {"curves": [{"property": "position", "blend": "cubic", "keys": [[0, 0, 0, 0]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
                      "blend must be \"linear\" or \"step\""}));

TEST(MotionKeys, StepCurvesHoldEachKeyUntilTheNext) {
    Motion m;
    std::string error;
    // A position key is the time followed by x, y and z. Both curves have the same keys, so only
    // the blend setting can make their samples differ.
    ASSERT_TRUE(m.fromJson(Json::parse(R"({"curves": [
        {"property": "position", "blend": "step", "keys": [[0, 0, 0, 0], [1, 2, 0, 0]]},
        {"property": "position", "keys": [[0, 0, 0, 0], [1, 2, 0, 0]]}]})"), error)) << error;
    // Pairs of sample time and expected x. At 0.99 the first key still holds, at exactly 1 the
    // second takes over, and 5 lies past the last key, whose value stays.
    const std::pair<float, float> steps[] = {{0.f, 0.f}, {0.99f, 0.f}, {1.f, 2.f}, {5.f, 2.f}};
    for (const auto& [t, x] : steps) EXPECT_FLOAT_EQ(m.curves[0].sample(t).x, x) << t;
    // Halfway between x = 0 and x = 2 gives 1, where a step curve would still give 0.
    EXPECT_FLOAT_EQ(m.curves[1].sample(0.5f).x, 1) << "linear by default";
}

class AssetFiles : public ::testing::Test {
protected:
    // Paths are relative to the assets folder: "anim/Bad.json" written here is reported in errors
    // as "assets/anim/Bad.json".
    void write(const std::string& rel, const std::string& text) { assets.write(rel, text); }
    AssetFolder assets;
};

TEST_F(AssetFiles, ControllerLoadsAndReferencesAMotionAsset) {
    // The motion goes under anim/motions, which is where "motion:Spin" is looked up, while the
    // controller sits directly under anim.
    write("anim/motions/Spin.json",
          R"({"length": 1, "loop": true, "curves": [{"property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 180, 0]]}]})");
    write("anim/Spinner.json", R"({"layers": [{"states": [{"name": "Spin", "clip": "motion:Spin"}]}]})");
    std::string error;
    auto any = Assets::get().load("anim", "Spinner", error);
    ASSERT_TRUE(any) << error;
    // The cast has no run-time check. It is right only because the kind "anim" yields an
    // AnimationGraph, so the kind and the type here must change together.
    auto c = std::static_pointer_cast<const AnimationGraph>(any);
    ASSERT_TRUE(c->layers[0].states[0].motion);
    // The state's JSON says nothing about looping, so a true value can only have come from the
    // motion.
    EXPECT_TRUE(c->layers[0].states[0].loop) << "the state follows the clip's loop flag";

    TestWorld t;
    SceneObject* o = t.create("Top");
    o->addComponent<AnimationController>()->setController(c, "Spinner");
    // Five steps of 0.1 s reach the middle of the one-second turn from 0 to 180 degrees, so
    // forward swings from +z to +x.
    t.step(5, 0.1);
    EXPECT_NEAR(o->forward().x, 1, 1e-3) << "90 degrees of yaw after 0.5 s";
    EXPECT_NEAR(o->forward().z, 0, 1e-3);
}

// What a scene loader does with "controller": "anim:Spinner" and "clips": ["motion:Spin"].
TEST_F(AssetFiles, SceneFieldsResolveTheirKinds) {
    write("anim/motions/Spin.json", R"({"length": 1, "loop": true})");
    write("anim/Spinner.json", R"({"layers": [{"states": [{"name": "Spin", "clip": "motion:Spin"}]}]})");
    struct Loader : FieldContext {
        // A failed load passes its reason to the context, which is how the assertions below can
        // print ctx.lastError, and returns the empty pointer to the field reader.
        std::shared_ptr<const void> resolveAsset(std::string_view kind, std::string_view name) override {
            std::string why;
            auto a = Assets::get().load(kind, name, why);
            if (!a) error(why);
            return a;
        }
    } ctx;
    TestWorld t;
    SceneObject* o = t.create("Top");
    auto* animator = o->addComponent<AnimationController>();
    auto* animation = o->addComponent<Animation>();
    ASSERT_TRUE(animator->typeInfo().findField("controller")->read(*animator, "anim:Spinner", ctx)) << ctx.lastError;
    ASSERT_TRUE(animation->typeInfo().findField("clips")->read(*animation, Json::parse(R"(["motion:Spin"])"), ctx))
        << ctx.lastError;
    // Writing the field gives back the reference string it was read from, not the graph's
    // contents, so a saved scene keeps pointing at the asset.
    EXPECT_EQ(animator->typeInfo().findField("controller")->write(*animator), "anim:Spinner");
    t.step(1, 0.1);
    EXPECT_TRUE(animator->isInState(0, "Spin"));
    animation->play("Spin");
    EXPECT_TRUE(animation->isPlaying("Spin"));
    // "motion:Spin" exists and loaded just above, so the refusal is about its kind and not about a
    // missing file.
    EXPECT_FALSE(animator->typeInfo().findField("controller")->read(*animator, "motion:Spin", ctx));
    EXPECT_NE(ctx.lastError.find("expected \"anim:<name>\""), std::string::npos) << ctx.lastError;
}

TEST_F(AssetFiles, BrokenFilesReportFileAndReason) {
    // The file itself parses; only the motion it refers to is absent. The message must therefore
    // name both the file being loaded and the missing reference.
    write("anim/Bad.json", R"({"layers": [{"states": [{"name": "A", "clip": "motion:Missing"}]}]})");
    write("anim/Junk.json", "{ not json");
    std::string error;
    EXPECT_FALSE(Assets::get().load("anim", "Bad", error));
    EXPECT_NE(error.find("assets/anim/Bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Missing"), std::string::npos) << error;
    EXPECT_FALSE(Assets::get().load("anim", "Junk", error));
    EXPECT_NE(error.find("malformed"), std::string::npos) << error;
    // The expected text shows that the name is refused for climbing out of the folder, not merely
    // reported as not found.
    EXPECT_FALSE(Assets::get().load("anim", "../../escape", error));
    EXPECT_NE(error.find("leaves assets/"), std::string::npos) << error;
}

TEST(MaterialCurves, AnimateTheRenderersOwnCopy) {
    TestWorld t;
    SceneObject* o = t.create("Glow");
    auto* r = o->addComponent<MeshDrawer>();
    auto shared = std::make_shared<Material>();
    shared->name = "Lamp";
    r->setSharedMaterial(0, shared);
    auto* a = o->addComponent<AnimationController>();
    // A "float:" key is a time and one value, a "vector:" key a time and four. At 0.5 s the curves
    // give _Glow = 1 and _Offset.x = 2.
    a->setController(controllerFrom(R"({"clips": {"Pulse": {"length": 1, "curves": [
        {"property": "float:_Glow", "keys": [[0, 0], [1, 2]]},
        {"property": "vector:_Offset", "keys": [[0, 0, 0, 0, 0], [1, 4, 0, 0, 0]]} ]}},
        "layers": [{"states": [{"name": "P", "clip": "Pulse"}]}]})"));
    t.step(5, 0.1);
    ASSERT_NE(r->drawnMaterial(0), nullptr);
    EXPECT_NEAR(r->drawnMaterial(0)->getFloat("_Glow"), 1.0, 1e-3);
    EXPECT_NEAR(r->drawnMaterial(0)->getVector("_Offset").x, 2.0, 1e-3);
    // The shared material never had _Glow, so a curve writing to it instead of the renderer's copy
    // would show up here.
    EXPECT_FALSE(shared->hasFloat("_Glow")) << "the shared material is untouched";
}

TEST(MotionBinding, MissingNodeIsReportedOnce) {
    TestWorld t;
    SceneObject* o = t.create("Hero");
    auto* a = o->addComponent<AnimationController>();
    // Hero has no children, so the path cannot resolve. The clip loops and is stepped ten times,
    // so a report made on each step would leave many lines instead of one.
    a->setController(controllerFrom(R"({"clips": {"C": {"length": 1, "loop": true,
        "curves": [{"node": "Arm/Hand", "property": "scale", "keys": [[0, 2, 2, 2]]}]}},
        "layers": [{"states": [{"name": "S", "clip": "C"}]}]})"));
    t.step(10, 0.1);
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 1u) << t.log().joined();
    EXPECT_NE(errors[0].find("missing node 'Arm/Hand'"), std::string::npos);
}

// The clip-based component.
class ClipAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        hero = t.create("Hero");
        anim = hero->addComponent<Animation>();
        // Open moves only z, from 0 to 10, and Spin holds x at 5 with a single key. With the clips
        // on separate axes, each one's share in a blend can be read off directly.
        anim->addClip(motionFrom("Open", R"({"length": 1, "curves": [{"property": "position", "keys": [[0, 0, 0, 0], [1, 0, 0, 10]]}]})"));
        anim->addClip(motionFrom("Spin", R"({"length": 1, "loop": true, "curves": [{"property": "position", "keys": [[0, 5, 0, 0]]}]})"));
    }
    TestWorld t;
    SceneObject* hero = nullptr;
    Animation* anim = nullptr;
};

TEST_F(ClipAnimation, PlaysToTheEndOfAClipThatDoesNotLoop) {
    anim->play("Open");
    EXPECT_TRUE(anim->isPlaying("Open"));
    t.step(5, 0.1);
    EXPECT_NEAR(hero->localPosition().z, 5, 1e-3);
    // Eleven steps in all make 1.1 s, clearly past the one-second end, so rounding in the summed
    // step times cannot decide the result.
    t.step(6, 0.1);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(hero->localPosition().z, 10, 1e-3) << "the last frame holds";
}

TEST_F(ClipAnimation, CrossFadeBlendsAndThenDropsTheOldClip) {
    anim->play("Spin");
    t.step(2, 0.1);
    anim->crossFade("Open", 0.4f);
    EXPECT_TRUE(anim->isPlaying("Open"));
    EXPECT_FALSE(anim->isPlaying("Spin")) << "fading out";
    t.step(2, 0.1);  // Open at 0.2 s weight 0.5 over Spin's (5, 0, 0)
    // Spin's x of 5 at the remaining half weight gives 2.5; Open's z of 2 at 0.2 s, also halved,
    // gives 1.
    EXPECT_NEAR(hero->localPosition().x, 2.5, 1e-3);
    EXPECT_NEAR(hero->localPosition().z, 1.0, 1e-3);
    // Now 0.5 s after the cross-fade began, the 0.4 s fade is over, but Open has half its length
    // left and still counts as playing.
    t.step(3, 0.1);
    EXPECT_TRUE(anim->isPlaying());
    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(ClipAnimation, UnknownClipIsAnErrorLine) {
    anim->play("Fly");
    EXPECT_FALSE(anim->isPlaying());
    // The whole list is compared, so this fixes the exact text, with object, component and method,
    // and also that there is just one such line.
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: Hero Animation.play: no clip named 'Fly'"});
}

}  // namespace
