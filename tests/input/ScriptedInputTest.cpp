/*
 * Checks how a JSON input script is refused, loaded and played into a running world. A table of
 * malformed scripts goes straight to parse(). A full script goes through load() from a temporary
 * file, is attached to the world, and is then fed frame by frame while the test looks at key
 * state, button calls, service messages and the log. A last test covers files that fail before
 * their events can be examined.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/AssetFolder.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// One refused script and a fragment of its message. Only the fragment is searched for, so the
// wording around it may change freely. Events are numbered from 1: in the row whose two events are
// both incomplete, the first is the one reported, as event 1.
struct Malformed {
    const char* json;
    const char* error;
};

class ScriptedInputErrors : public ::testing::TestWithParam<Malformed> {};

TEST_P(ScriptedInputErrors, AreRefusedWithTheEventNamed) {
    ScriptedInput s;
    std::string error;
    EXPECT_FALSE(s.parse(Json::parse(GetParam().json), error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedInputErrors,
    ::testing::Values(Malformed{R"([])", "expected {\"events\""},
                      Malformed{R"({"events": [{"key": "R", "down": true}]})", "event 1: needs exactly one of"},
                      Malformed{R"({"events": [{"frame": 0, "key": "R", "down": true}]})", "frame must be an integer >= 1"},
                      Malformed{R"({"events": [{"frame": 1}, {"frame": 2, "key": "R"}]})", "event 1: needs exactly one action"},
                      Malformed{R"({"events": [{"frame": 2, "key": "R"}]})", "needs a name and \"down\""},
                      Malformed{R"({"events": [{"time": -1, "axis": "Mouse X", "value": 1}]})", "time must be a number >= 0"},
                      Malformed{R"({"events": [{"frame": 1, "pointer": "down", "x": 1}]})", "numbers \"x\" and \"y\""},
                      Malformed{R"({"events": [{"frame": 1, "press": {"op": "A", "path": "B"}}]})", "either \"op\" or \"path\""},
                      Malformed{R"({"events": [{"frame": 1, "key": "R", "down": true, "axis": "Mouse X", "value": 1}]})",
                                "exactly one action"}));

class Menu : public Component {
    QUORVEL_COMPONENT(Menu, Component)
public:
    // Keeps one entry per call in order, so a test can tell a repeated call from a missing one.
    std::vector<std::string> calls;
    void Mode(int m) { calls.push_back("Mode " + std::to_string(m)); }
};
// Binds the method to the string "Mode", the name that both the button binding and the script's
// press event use to reach it.
void Menu::describe(TypeBuilder<Menu>& t) { t.op("Mode", &Menu::Mode); }
QUORVEL_REGISTER_COMPONENT(Menu)

TEST(ScriptedInput, FeedsEachEventAtStepOneOfItsFrameOrTime) {
    TestWorld t;
    SceneObject* canvas = t.create("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>();
    auto* menu = t.create("Menu")->addComponent<Menu>();
    SceneObject* b = t.create("Two", canvas);
    // The button is stretched over its parent so that the pointer events at (10, 10) land on it.
    b->addComponent<RectTransform>()->stretch();
    b->addComponent<Image>();
    // The binding carries the argument 2, so a click on this button records "Mode 2" in the menu.
    b->addComponent<Button>()->bindings.push_back({menu->object(), "", "Mode", 2});

    AssetFolder files;
    files.write("input.json", R"({ "events": [
        { "frame": 2, "key": "Escape", "down": true },
        { "frame": 3, "key": "Escape", "down": false },
        { "frame": 2, "button": "Fire1", "down": true },
        { "frame": 2, "axis": "Mouse X", "value": 0.4 },
        { "time": 0.05, "press": { "op": "Mode", "arg": 2 } },
        { "frame": 5, "pointer": "down", "x": 10, "y": 10 },
        { "frame": 6, "pointer": "up", "x": 10, "y": 10 },
        { "frame": 7, "key": "Hyperspace", "down": true },
        { "frame": 7, "services": { "video.ready": false } } ] })");
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.load(files.file("input.json"), error)) << error;
    std::vector<Json> services;
    // Set before the first step, because the services event is handed over while the world is
    // stepping.
    script.setServiceHandler([&](const Json& j) { services.push_back(j); });
    script.attach(t.world());

    const double dt = 0.02;
    t.step(1, dt);
    // Frame 1 has no events, so a key seen here would mean the frame 2 events came one step early.
    EXPECT_FALSE(t.input().key("Escape"));
    t.step(1, dt);  // frame 2
    EXPECT_TRUE(t.input().keyDown("Escape"));
    EXPECT_TRUE(t.input().buttonDown("Fire1"));
    EXPECT_FLOAT_EQ(t.input().axis("Mouse X"), 0.4f);
    t.step(1, dt);  // frame 3: 0.04 s so far, the timed press waits
    EXPECT_TRUE(t.input().keyUp("Escape"));
    EXPECT_TRUE(menu->calls.empty());
    t.step(1, dt);  // frame 4 starts at 0.06 s
    // The press is due at 0.05 s, which is no multiple of the 0.02 s step. It fires in the first
    // frame that starts at or after that time: frame 3 starts at 0.04 s, frame 4 at 0.06 s.
    EXPECT_EQ(menu->calls, std::vector<std::string>{"Mode 2"});
    t.step(2, dt);  // the pointer presses and releases on the button
    // The second call comes from pointer down in frame 5 and up in frame 6. Together they make one
    // click, not two.
    EXPECT_EQ(menu->calls.size(), 2u);
    t.step(1, dt);
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: input event 8 (frame 7): unknown key 'Hyperspace'"});
    // The unknown key in the same frame is logged and skipped, and the services event after it
    // still arrives.
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]["video.ready"], false);
    // The refused event counts as used up too, so nothing is left waiting.
    EXPECT_EQ(script.pending(), 0u);
}

TEST(ScriptedInput, UnreadableOrMalformedFiles) {
    AssetFolder files;
    files.write("bad.json", "{ events: ");
    ScriptedInput s;
    std::string error;
    EXPECT_FALSE(s.load(files.file("bad.json"), error));
    EXPECT_NE(error.find("malformed JSON"), std::string::npos);
    EXPECT_FALSE(s.load(files.file("none.json"), error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
