// The scripted-input timeline: what a malformed file reports, and when each
// event reaches the input layer.
#include <gtest/gtest.h>

#include "platform/input/ScriptedInput.h"
#include "support/TestWorld.h"

namespace quorvel::test {
namespace {

// Parses the text and hooks the timeline to the world's input. A rejected timeline is recorded as
// a test failure with its message and comes back as null without being attached; the expectation
// is not fatal, so a caller that uses the returned pointer relies on its text being valid.
std::shared_ptr<ScriptedInput> attach(TestWorld& tw, const std::string& text) {
    std::string error;
    auto script = ScriptedInput::fromJson(Json::parse(text), error);
    EXPECT_TRUE(script) << error;
    if (script) ScriptedInput::attach(script, tw.input());
    return script;
}

// Each row pairs a timeline with the full message it must give, compared exactly, so a change of
// wording in the parser has to be made here too. Events are numbered from 1 in file order: the row
// whose second entry has a frame but no action expects "event 2".
TEST(ScriptedInput, MalformedTimelinesNameTheEvent) {
    // No action and two actions in one event share a single message, and so do neither and both of
    // "frame" and "time". The limits differ: frame counts from 1, so 0 is refused, while time
    // counts from 0, so the refused value is -1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([])", "expected an object with an \"events\" array"},
        {R"({ "events": [], "extra": 1 })", "unknown key \"extra\""},
        {R"({ "events": [ 5 ] })", "event 1: expected an object, got an integer"},
        {R"({ "events": [ { "key": "R", "down": true } ] })", "event 1: needs exactly one of \"frame\" and \"time\""},
        {R"({ "events": [ { "frame": 1, "time": 2, "key": "R", "down": true } ] })",
         "event 1: needs exactly one of \"frame\" and \"time\""},
        {R"({ "events": [ { "frame": 0, "key": "R", "down": true } ] })",
         "event 1: \"frame\" must be an integer from 1, got 0"},
        {R"({ "events": [ { "time": -1, "key": "R", "down": true } ] })",
         "event 1: \"time\" must be a number of seconds from 0, got -1"},
        {R"({ "events": [ { "frame": 1, "key": "R", "down": true }, { "frame": 2 } ] })",
         "event 2: needs exactly one action (key, button, axis, pointer, press or services)"},
        {R"({ "events": [ { "frame": 1, "key": "R", "axis": "Mouse X", "value": 1 } ] })",
         "event 1: needs exactly one action (key, button, axis, pointer, press or services)"},
        {R"({ "events": [ { "frame": 1, "key": "R" } ] })", "event 1: \"down\" must be true or false"},
        {R"({ "events": [ { "frame": 1, "key": "R", "down": true, "up": 1 } ] })", "event 1: unknown key \"up\""},
        {R"({ "events": [ { "frame": 1, "axis": "Mouse X", "value": "fast" } ] })", "event 1: \"value\" must be a number"},
        {R"({ "events": [ { "frame": 1, "pointer": "drag", "x": 1, "y": 2 } ] })",
         "event 1: \"pointer\" must be \"down\", \"move\" or \"up\", got \"drag\""},
        {R"({ "events": [ { "frame": 1, "pointer": "down", "x": 1 } ] })",
         "event 1: a pointer event needs numbers \"x\" and \"y\""},
        {R"({ "events": [ { "frame": 1, "press": { "op": "Next", "path": "A/B" } } ] })",
         "event 1: \"press\" needs exactly one of \"op\" and \"path\""},
        {R"({ "events": [ { "frame": 1, "press": { "op": "Mode", "arg": [2] } } ] })",
         "event 1: \"press\".\"arg\" must be an int, a number or a string"},
        {R"({ "events": [ { "frame": 1, "services": true } ] })", "event 1: \"services\" must be an object"},
    };
    for (const auto& [text, want] : cases) {
        // A fresh string for each row keeps a message left by the row before from satisfying this
        // one.
        std::string error;
        EXPECT_FALSE(ScriptedInput::fromJson(Json::parse(text), error)) << text;
        EXPECT_EQ(error, want) << text;
    }
}

// The entries are deliberately out of order, with frames 3 and 4 listed before frame 2, so the
// test passes if events are picked by frame and not by their place in the file.
TEST(ScriptedInput, EventsTakeEffectAtStepOneOfTheirFrame) {
    TestWorld tw;
    attach(tw, R"({ "events": [
        { "frame": 3, "key": "Escape", "down": true },
        { "frame": 4, "key": "Escape", "down": false },
        { "frame": 2, "button": "Fire1", "down": true },
        { "frame": 2, "axis": "Mouse X", "value": 0.4 },
        { "frame": 5, "pointer": "down", "x": 640, "y": 360 },
        { "frame": 6, "press": { "op": "Mode", "arg": 2 } } ] })");
    tw.step();  // frame 1: nothing yet
    EXPECT_FALSE(tw.input().button("Fire1"));
    tw.step();  // frame 2
    // buttonDown, keyDown and keyUp are checked in the very frame of the event, while button
    // reports the held state and is checked again a frame later.
    EXPECT_TRUE(tw.input().buttonDown("Fire1"));
    EXPECT_FLOAT_EQ(tw.input().axis("Mouse X"), 0.4f);
    tw.step();  // frame 3
    EXPECT_TRUE(tw.input().keyDown("Escape"));
    EXPECT_TRUE(tw.input().button("Fire1"));  // held until released
    tw.step();  // frame 4
    EXPECT_TRUE(tw.input().keyUp("Escape"));
    EXPECT_FLOAT_EQ(tw.input().axis("Mouse X"), 0.4f);  // held until set again
    tw.step();  // frame 5
    EXPECT_TRUE(tw.input().pointerWentDown());
    EXPECT_EQ(tw.input().pointerPosition(), Vec2(640, 360));
    tw.step();  // frame 6: the press waits for the UI of this frame
    auto presses = tw.input().takePresses();
    // Fatal, because the lines below index the first press.
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].op, "Mode");
    // std::get throws if the argument holds another type, so this also proves that the JSON 2
    // arrived as an int and not as a floating-point number.
    EXPECT_EQ(std::get<int>(presses[0].arg), 2);
}

// The first frame starts at time 0, so "E" fires in it although it is listed second. With steps of
// 0.02, frame 2 starts at 0.02 and frame 50 at 0.98; frame 51 is the first to start at 1.0, and
// there "R" must go down.
TEST(ScriptedInput, TimedEventsFireInTheFirstFrameThatStartsAtOrAfterTheirTime) {
    TestWorld tw;
    auto script = attach(tw, R"({ "events": [ { "time": 1.0, "key": "R", "down": true },
                                             { "time": 0, "key": "E", "down": true } ] })");
    tw.step(1, 0.02);
    EXPECT_TRUE(tw.input().keyDown("E"));
    tw.step(49, 0.02);  // game time is now 1.0 (summed in steps of 0.02)
    // Asks for the held state, not the edge: nothing releases "R", so had it fired in any of the
    // 49 frames before, it would still read as held here.
    EXPECT_FALSE(tw.input().key("R"));
    tw.step(1, 0.02);
    EXPECT_TRUE(tw.input().keyDown("R"));
    // Both events are used up once they have fired.
    EXPECT_EQ(script->remaining(), 0u);
}

TEST(ScriptedInput, UnknownNamesAreErrorLinesAndServicesGoToTheHook) {
    TestWorld tw;
    // The unknown key name passes the parser, since attach expects success; it is reported when
    // its frame runs. The failed event must not stop the next one of the same frame, which still
    // has to reach the hook.
    auto script = attach(tw, R"({ "events": [ { "frame": 1, "key": "Hyper", "down": true },
                                             { "frame": 1, "services": { "video.ready": false } },
                                             { "frame": 2, "services": { "signIn": "refuse" } } ] })");
    std::vector<Json> seen;
    // Set before the first step, because events are delivered while stepping. The lambda refers to
    // the local vector, so no step may run after that vector is gone.
    script->services = [&](const Json& s) { seen.push_back(s); };
    tw.step(2);
    EXPECT_TRUE(tw.log().contains("error: scripted input event 1 (frame 1): unknown key 'Hyper'"));
    ASSERT_EQ(seen.size(), 2u);
    // The hook gets just the object under "services", without the event's frame, and in timeline
    // order: frame 1 first, then frame 2.
    EXPECT_EQ(seen[0], Json({{"video.ready", false}}));
    EXPECT_EQ(seen[1], Json({{"signIn", "refuse"}}));
}

}  // namespace
}  // namespace quorvel::test
