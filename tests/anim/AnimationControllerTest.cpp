/*
 * Tests AnimationController: transitions and triggers, layers, cross-fades, clip events, root
 * motion, error lines and the state dump. Each test builds a small controller from JSON, sets
 * parameters, steps the world by fixed time steps and reads back states, object positions or the
 * sinks of the fixture. Parameters take effect on the next step, while play() and crossFade() show
 * at once. Since the step length is known, expected times and positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "anim/AnimFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// One tenth of a second per frame, so frame counts in the tests read directly as tenths.
constexpr double kDt = 0.1;

// A walking graph whose fades all have duration 0, so a switch is complete in the frame it
// happens. Walk to Run needs two conditions, Attack needs a trigger and an int, and Jump leaves
// when its 0.5 s clip has played once. Run, Attack and Die have no way out of their own; just the
// any-state rule can leave the first two.
const char* kLocomotion = R"({
  "parameters": [ {"name": "Speed", "type": "float"}, {"name": "Grounded", "type": "bool", "default": true},
                  {"name": "Jump", "type": "trigger"}, {"name": "Fire", "type": "trigger"},
                  {"name": "Weapon", "type": "int", "default": 1}, {"name": "Dead", "type": "bool"} ],
  "clips": { "JumpClip": { "length": 0.5 }, "Loop": { "length": 1, "loop": true } },
  "layers": [ { "name": "Base", "default": "Idle",
    "states": [
      { "name": "Idle", "clip": "Loop", "transitions": [
          { "to": "Walk", "duration": 0, "conditions": [ {"param": "Speed", "mode": "greater", "value": 0.1} ] },
          { "to": "Jump", "duration": 0, "conditions": [ {"param": "Jump"} ] },
          { "to": "Attack", "duration": 0, "conditions": [ {"param": "Fire"}, {"param": "Weapon", "mode": "equals", "value": 2} ] } ] },
      { "name": "Walk", "clip": "Loop", "transitions": [
          { "to": "Idle", "duration": 0, "conditions": [ {"param": "Speed", "mode": "less", "value": 0.1} ] },
          { "to": "Run", "duration": 0, "conditions": [ {"param": "Speed", "mode": "greater", "value": 0.5},
                                                          {"param": "Grounded", "mode": "if"} ] } ] },
      { "name": "Run", "clip": "Loop" },
      { "name": "Jump", "clip": "JumpClip", "transitions": [ { "to": "Idle", "duration": 0, "exitTime": 1 } ] },
      { "name": "Attack", "clip": "JumpClip" },
      { "name": "Die", "clip": "JumpClip" } ],
    "anyState": [ { "to": "Die", "duration": 0, "conditions": [ {"param": "Dead"} ] } ] } ] })";

// The script sets parameters and steps the world by itself, so a row can change values between
// frames.
struct TransitionCase {
    const char* name;
    std::function<void(AnimationController&, TestWorld&)> script;
    const char* state;
};

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

// Each row has its own world and controller, so no trigger or state carries over. A mistyped
// parameter in a script would show up as an error line.
TEST_P(Transitions, EndInTheExpectedState) {
    TestWorld t;
    SceneObject* o = t.create("Hero");
    auto* a = o->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    GetParam().script(*a, t);
    EXPECT_EQ(a->currentStateName(0), GetParam().state);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

// A Speed of 0.8 passes both thresholds, yet the first frame gets to Walk and the second to Run. A
// jump starts in its first frame; four more frames are 0.4 s of a 0.5 s clip, short of the exit
// time, while six are past it.
const TransitionCase kCases[] = {
    {"float above threshold", [](AnimationController& a, TestWorld& t) { a.setFloat("Speed", 0.3f), t.step(1, kDt); }, "Walk"},
    {"float below threshold", [](AnimationController& a, TestWorld& t) { a.setFloat("Speed", 0.05f), t.step(3, kDt); }, "Idle"},
    {"one transition per frame",
     [](AnimationController& a, TestWorld& t) { a.setFloat("Speed", 0.8f), t.step(1, kDt); }, "Walk"},
    {"two conditions, both hold",
     [](AnimationController& a, TestWorld& t) { a.setFloat("Speed", 0.8f), t.step(2, kDt); }, "Run"},
    {"two conditions, one fails",
     [](AnimationController& a, TestWorld& t) { a.setBool("Grounded", false), a.setFloat("Speed", 0.8f), t.step(3, kDt); }, "Walk"},
    {"trigger fires", [](AnimationController& a, TestWorld& t) { a.setTrigger("Jump"), t.step(1, kDt); }, "Jump"},
    {"exit time not reached",
     [](AnimationController& a, TestWorld& t) { a.setTrigger("Jump"), t.step(1, kDt), t.step(4, kDt); }, "Jump"},
    {"exit time reached",
     [](AnimationController& a, TestWorld& t) { a.setTrigger("Jump"), t.step(1, kDt), t.step(6, kDt); }, "Idle"},
    {"trigger is consumed, so the jump does not repeat",
     [](AnimationController& a, TestWorld& t) { a.setTrigger("Jump"), t.step(1, kDt), t.step(7, kDt); }, "Idle"},
    {"int condition unmet keeps the trigger waiting",
     [](AnimationController& a, TestWorld& t) { a.setTrigger("Fire"), t.step(3, kDt); }, "Idle"},
    {"waiting trigger fires once the int matches",
     [](AnimationController& a, TestWorld& t) { a.setTrigger("Fire"), t.step(3, kDt), a.setInteger("Weapon", 2), t.step(1, kDt); },
     "Attack"},
    {"any-state from anywhere",
     [](AnimationController& a, TestWorld& t) { a.setFloat("Speed", 0.3f), t.step(1, kDt), a.setBool("Dead", true), t.step(1, kDt); },
     "Die"},
};
INSTANTIATE_TEST_SUITE_P(Table, Transitions, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names in gtest may hold letters, digits and underscores, so
                             // spaces, commas and hyphens in the row names are replaced. The cast
                             // keeps isalnum defined for negative char values.
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// A trigger stays set while another condition of its transition fails, here Weapon being 1 and not
// 2. It is cleared by the transition that uses it. getBool() can read triggers too, which makes
// this visible.
TEST(AnimationController, TriggerIsResetWhenConsumedAndNotBefore) {
    TestWorld t;
    auto* a = t.create("Hero")->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    a->setTrigger("Fire");
    t.step(2, kDt);
    EXPECT_TRUE(a->getBool("Fire")) << "no transition used it yet";
    a->setInteger("Weapon", 2);
    t.step(1, kDt);
    EXPECT_FALSE(a->getBool("Fire"));
    EXPECT_TRUE(a->isInState(0, "Attack"));
}

TEST(AnimationController, AnyStateDoesNotReEnterItsOwnTarget) {
    TestWorld t;
    auto* a = t.create("Hero")->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    a->setBool("Dead", true);  // stays true: the condition holds every frame
    t.step(4, kDt);
    EXPECT_TRUE(a->isInState(0, "Die"));
    // The first of the four frames enters Die at time 0; three more are 0.3 s, or 0.6 of the clip.
    // Entering again each frame would keep the time at 0.
    EXPECT_NEAR(a->normalizedTime(0), 0.6, 1e-4) << "Die ran on for three frames of its 0.5 s clip";
}

TEST(AnimationController, AnyStateRestartsItsTargetWhenAllowedToTransitionToSelf) {
    TestWorld t;
    auto* a = t.create("Hero")->addComponent<AnimationController>();
    a->setController(controllerFrom(R"({ "parameters": [ {"name": "Hit", "type": "trigger"} ],
        "clips": { "C": { "length": 1 } },
        "layers": [ { "states": [ { "name": "Idle", "clip": "C" }, { "name": "Flinch", "clip": "C" } ],
                      "anyState": [ { "to": "Flinch", "duration": 0, "canTransitionToSelf": true,
                                      "conditions": [ {"param": "Hit"} ] } ] } ] })"));
    // One frame to enter and four to play give 0.4 of the one-second clip. The second trigger
    // finds Flinch already current and restarts it, so its time is 0 again.
    a->setTrigger("Hit");
    t.step(5, kDt);
    EXPECT_NEAR(a->normalizedTime(0), 0.4, 1e-4);
    a->setTrigger("Hit");
    t.step(1, kDt);
    EXPECT_NEAR(a->normalizedTime(0), 0.0, 1e-4) << "the state started again";
}

// Clips chosen for easy sums: Rest holds the arm at 0, Wave holds it at x = 10, and Lift raises y
// from 0 to 4 in one second. The layers name no default state, so each starts in its first one.
const char* kLayered = R"({
  "parameters": [ {"name": "Go", "type": "trigger"} ],
  "clips": {
    "Rest": { "length": 1, "loop": true, "curves": [ { "node": "Arm", "property": "position", "keys": [[0, 0, 0, 0]] } ] },
    "Wave": { "length": 1, "loop": true,
              "curves": [ { "node": "Arm", "property": "position", "keys": [[0, 10, 0, 0]] } ],
              "events": [ { "time": 0.5, "op": "Step" } ] },
    "Lift": { "length": 1, "curves": [ { "node": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 4, 0]] } ] } },
  "layers": [
    { "name": "Base", "states": [ { "name": "Rest", "clip": "Rest", "transitions": [
        { "to": "Lift", "duration": 0.5, "conditions": [ {"param": "Go"} ] } ] }, { "name": "Lift", "clip": "Lift" } ] },
    { "name": "Upper", "weight": 0.5, "states": [ { "name": "Wave", "clip": "Wave" } ] } ] })";

// The upper layer is mixed over the base by its weight: with x at 0 below and 10 above, a weight
// of 0.25 gives 2.5. The rows go up and down to show that a weight of 0 or 1 leaves nothing
// behind.
TEST(AnimationController, LayerWeightsBlendOverLowerLayers) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    SceneObject* arm = t.create("Arm", hero);
    auto* sink = hero->addComponent<EventSink>();
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kLayered));
    struct Row {
        float weight;
        float x;
    };
    for (Row row : {Row{0.5f, 5}, Row{0, 0}, Row{1, 10}, Row{0.25f, 2.5f}}) {
        a->setLayerWeight(1, row.weight);
        t.step(1, kDt);
        EXPECT_NEAR(arm->localPosition().x, row.x, 1e-4) << "weight " << row.weight;
    }
    // Events of a layer at weight 0 do not fire.
    sink->steps = 0;
    a->setLayerWeight(1, 0);
    // Two seconds would pass the event at 0.5 s twice, but the layer is silent. The ten frames
    // after it are one full pass at weight 1, so one event fires wherever the loop stands.
    t.step(20, kDt);
    EXPECT_EQ(sink->steps, 0);
    a->setLayerWeight(1, 1);
    t.step(10, kDt);
    EXPECT_EQ(sink->steps, 1);
}

// While the fade runs, the source counts as the current state and the target as the next one; the
// target becomes current when the fade ends.
TEST(AnimationController, CrossFadeKeepsTheSourceCurrentUntilItEnds) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    SceneObject* arm = t.create("Arm", hero);
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kLayered));
    // Silences the Wave layer, which would otherwise mix its own arm position into the values
    // checked below.
    a->setLayerWeight(1, 0);
    a->setTrigger("Go");
    t.step(1, kDt);  // the transition starts
    EXPECT_TRUE(a->isInState(0, "Rest"));
    EXPECT_TRUE(a->isInNextState(0, "Lift"));
    EXPECT_TRUE(a->inTransition(0));
    t.step(2, kDt);  // 0.2 s into a 0.5 s fade, Lift at 0.2 s (y = 0.8)
    // The fade is 0.2 / 0.5 = 0.4 complete and Rest adds 0, so y is 0.4 of 0.8, which is 0.32.
    EXPECT_NEAR(arm->localPosition().y, 0.8 * 0.4, 1e-3);
    t.step(3, kDt);
    EXPECT_FALSE(a->inTransition(0));
    EXPECT_TRUE(a->isInState(0, "Lift"));
    // Three more frames bring the fade and Lift to 0.5 s. Lift now counts in full and stands
    // halfway to 4.
    EXPECT_NEAR(arm->localPosition().y, 2.0, 1e-3);
}

// crossFade() names its target as the next state before any frame has run, and the 0.3 s fade is
// over after four frames. play() has no such phase. callOp() reaches the same operation by its
// name.
TEST(AnimationController, CrossFadeByNameAndPlay) {
    TestWorld t;
    auto* a = t.create("Hero")->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    a->crossFade("Run", 0.3f);
    EXPECT_TRUE(a->isInNextState(0, "Run"));
    t.step(4, kDt);
    EXPECT_TRUE(a->isInState(0, "Run"));
    a->play("Walk");
    EXPECT_TRUE(a->isInState(0, "Walk")) << "play switches at once";
    EXPECT_TRUE(a->callOp("play", std::string("Idle")));
    EXPECT_TRUE(a->isInState(0, "Idle"));
}

// One way of covering the clip: frame length, number of frames and playback speed multiply to the
// time played.
struct EventCase {
    double dt;
    int frames;
    float speed;
    int middle;  // the event at 0.5 s
    int start;   // the event at 0 s
};

class ClipEvents : public ::testing::TestWithParam<EventCase> {};

// A one-second loop with events at 0 and 0.5 s: once per pass whatever the frame step,
// also when one step spans several passes.
TEST_P(ClipEvents, FireOncePerPass) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    auto* sink = hero->addComponent<EventSink>();
    // The sink sits on the same object as the controller, which is where the clip's events find
    // their operations.
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(R"({ "clips": { "L": { "length": 1, "loop": true,
        "events": [ {"time": 0.5, "op": "Step"}, {"time": 0, "op": "Arg", "arg": 7} ] } },
        "layers": [ { "states": [ { "name": "S", "clip": "L" } ] } ] })"));
    a->speed = GetParam().speed;
    t.step(GetParam().frames, GetParam().dt);
    EXPECT_EQ(sink->steps, GetParam().middle);
    EXPECT_EQ(static_cast<int>(sink->args.size()), GetParam().start);
    for (int v : sink->args) EXPECT_EQ(v, 7);
}

// In 2.9 s the middle event is due at 0.5, 1.5 and 2.5 s and the start event at 0, 1 and 2 s,
// three each. At 2.33 s the third middle event is still ahead. The single step of 0.27 s at speed
// 10 has to deliver all six at once. After 0.4 s just the start event has fired.
INSTANTIATE_TEST_SUITE_P(Steps, ClipEvents,
                         ::testing::Values(EventCase{0.1, 29, 1, 3, 3},        // 2.9 s
                                           EventCase{1.0 / 60, 140, 1, 2, 3},  // 2.33 s
                                           EventCase{0.3, 9, 1, 3, 3},         // 2.7 s, steps jump over 0.5
                                           EventCase{0.27, 1, 10, 3, 3},       // one step of 2.7 s
                                           EventCase{0.1, 4, 1, 0, 1}));       // 0.4 s

// Five frames pass the event at 0.2 s once, and no component offers the operation. The single
// error line has to name the object and the operation, so the fault can be found in the data.
TEST(ClipEventErrors, MissingOperationNamesObjectComponentAndOp) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(R"({ "clips": { "L": { "length": 1, "events": [ {"time": 0.2, "op": "Footstep"} ] } },
        "layers": [ { "states": [ { "name": "S", "clip": "L" } ] } ] })"));
    t.step(5, kDt);
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 1u) << t.log().joined();
    EXPECT_NE(errors[0].find("Hero AnimationController.event"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'Footstep'"), std::string::npos) << errors[0];
}

TEST(ClipEvents, AreTraced) {
    // The capture starts before the world exists and ends after it is destroyed, so the count of
    // two also covers lines from setup and teardown.
    Trace::get().startCapture();
    {
        TestWorld t;
        SceneObject* hero = t.create("Hero");
        hero->addComponent<EventSink>();
        auto* a = hero->addComponent<AnimationController>();
        a->setController(controllerFrom(R"({ "parameters": [ {"name": "T", "type": "trigger"} ],
            "clips": { "L": { "length": 1, "events": [ {"time": 0.15, "op": "Step"} ] } },
            "layers": [ { "states": [ { "name": "S", "clip": "L" } ] } ] })"));
        a->setTrigger("T");
        t.step(3, kDt);
    }
    const auto lines = Trace::get().stopCapture();
    ASSERT_EQ(lines.size(), 2u);
    // The leading number is the frame. The trigger is set before the first step, hence 0; the
    // event at 0.15 s is passed by the second step, from 0.1 to 0.2 s, hence 2.
    EXPECT_EQ(lines[0], "0 anim Hero trigger T");
    EXPECT_EQ(lines[1], "2 anim Hero event Step");
}

// The root keys hold a time followed by x, y and z: one pass of the clip carries the object 2
// units along its own z axis.
const char* kStride = R"({ "clips": { "Walk": { "length": 1, "loop": true, "root": [[0, 0, 0, 0], [1, 0, 0, 2]] } },
    "layers": [ { "states": [ { "name": "Walk", "clip": "Walk" } ] } ] })";

// Two and a half passes at 2 m give 5 m, so the distance has to add up across the loop points and
// not jump back. The quarter turn sends it along X and leaves z at 0.
TEST(RootMotion, MovesTheObjectByTheClipsDistanceAlongItsFacing) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    hero->setEuler({0, 90, 0});  // facing +X
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kStride));
    a->applyRootMotion = true;
    t.step(25, kDt);  // 2.5 s at 2 m per pass
    EXPECT_NEAR(hero->position().x, 5.0, 1e-3);
    EXPECT_NEAR(hero->position().z, 0.0, 1e-3);
}

// With a RootMotionReceiver on the object, the controller hands over the distance, 1.5 passes at 2
// m or 3 m in total, and leaves the position alone.
TEST(RootMotion, GoesThroughAMoverWhenThereIsOne) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    auto* mover = hero->addComponent<MoverSink>();
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kStride));
    a->applyRootMotion = true;
    t.step(15, kDt);
    EXPECT_NEAR(mover->total.z, 3.0, 1e-3);
    EXPECT_EQ(hero->position(), Vec3(0)) << "the mover decides where the object goes";
}

// applyRootMotion is not set here. The clip plays one whole pass, which would be 2 m, and the
// position must still be exactly zero.
TEST(RootMotion, OffLeavesTheObjectInPlace) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kStride));
    t.step(10, kDt);
    EXPECT_EQ(hero->position(), Vec3(0));
}

// Seven bad calls give six lines, because the repeated "Sped" is reported once. Wrong names, wrong
// parameter types and a wrong layer index are covered, and the queries report too, besides
// returning false.
TEST(AnimationControllerErrors, BadNamesGiveOneLineEach) {
    TestWorld t;
    SceneObject* hero = t.create("Hero");
    auto* a = hero->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    a->setFloat("Sped", 1);
    a->setFloat("Sped", 1);  // reported once
    a->setTrigger("Speed");
    a->setFloat("Jump", 2);
    a->crossFade("Fly", 0.2f);
    EXPECT_FALSE(a->isInState(0, "Swim"));
    EXPECT_FALSE(a->isInState(3, "Idle"));
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 6u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: Hero AnimationController.setFloat: controller 'Test' has no parameter 'Sped'");
    EXPECT_EQ(errors[1], "error: Hero AnimationController.setTrigger: parameter 'Speed' is a float, not a trigger");
    EXPECT_EQ(errors[2], "error: Hero AnimationController.setFloat: parameter 'Jump' is a trigger, not a float");
    EXPECT_NE(errors[3].find("'Fly'"), std::string::npos);
    EXPECT_NE(errors[4].find("'Swim'"), std::string::npos);
    EXPECT_NE(errors[5].find("no layer 3"), std::string::npos);
    // The bad setTrigger and crossFade calls must leave no trace that a later frame acts on, so
    // the state is checked after a step.
    t.step(1, kDt);
    EXPECT_TRUE(a->isInState(0, "Idle")) << "nothing changed";
}

// The "runtime" field writes the live state as JSON: values that were set, defaults such as Weapon
// 1, and the current state of each layer. A Speed of 0.3 is above 0.1, so that state is Walk.
TEST(AnimationControllerState, ShowsParametersAndStatesInTheDump) {
    TestWorld t;
    auto* a = t.create("Hero")->addComponent<AnimationController>();
    a->setController(controllerFrom(kLocomotion));
    a->setFloat("Speed", 0.3f);
    t.step(1, kDt);
    const FieldInfo* f = a->typeInfo().findField("runtime");
    ASSERT_NE(f, nullptr);
    const Json j = f->write(*a);
    EXPECT_FLOAT_EQ(j["parameters"]["Speed"].get<float>(), 0.3f);
    EXPECT_EQ(j["parameters"]["Grounded"], true);
    EXPECT_EQ(j["parameters"]["Weapon"], 1);
    EXPECT_EQ(j["layers"][0]["state"], "Walk");
    // The live state is marked as runtime data, while the controller reference is not, which keeps
    // the two apart for code that reads the type information.
    EXPECT_TRUE(f->runtime);
    EXPECT_FALSE(a->typeInfo().findField("controller")->runtime);
}

}  // namespace
