/*
 * Feeds keys, scripted values, pointer and touch events into a world's Input and checks what
 * buttons, keys and axes report afterwards. Controls builds a canvas of touch controls; a test
 * steps once so the layout gives them screen rectangles, feeds an event, then steps again so the
 * frame turns it into state. The button table runs the same press and release through each source
 * of a button or key, so all sources must give the same answers. The other tests cover stick and
 * look values, two fingers at once, controls that vanish while held, and the back key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/SceneObject.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchLookArea.h"
#include "platform/input/TouchStick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFrame.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A 1280×720 canvas with the touch controls of a shooter: a stick bottom-left,
// a look area top half, and fire, aim, jump and sprint buttons bottom-right.
class Controls {
public:
    // Frames are placed with y counted up from the canvas's bottom edge, while pointer events
    // count y down from the top. The stick at y 50 with height 200 therefore covers screen y 720 -
    // 250 = 470 to 720 - 50 = 670.
    explicit Controls(TestWorld& t) : t_(t) {
        SceneObject* canvas = t.create("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<UiFrame>();
        stick = place<TouchStick>("Stick", canvas, 50, 50, 200, 200);  // screen 50..250 × 470..670
        look = place<TouchLookArea>("Look", canvas, 0, 360, 1280, 360);  // screen y 0..360
        fire = place<TouchButton>("Fire", canvas, 1100, 50, 100, 100);  // screen 1100..1200 × 570..670
        aim = place<TouchButton>("Aim", canvas, 980, 50, 100, 100);
        aim->button = "Fire2";
        jump = place<TouchButton>("Jump", canvas, 1100, 170, 100, 100);
        jump->button = "Jump";
        sprint = place<TouchButton>("Sprint", canvas, 980, 170, 100, 100);
        // A key's name rather than a button's: the table below reads this control back through the
        // key queries.
        sprint->button = "LeftShift";
    }
    template <class T>
    T* place(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
        // Anchors and pivot at zero make x and y the distance of the control's bottom-left corner
        // from that of its parent.
        SceneObject* o = t_.create(name, parent);
        auto* r = o->addComponent<UiFrame>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        return o->addComponent<T>();
    }
    // Screen centre of a control.
    static Vec2 centre(Component* c) { return c->object().getComponent<UiFrame>()->screenRect().centre(); }

    TouchStick* stick;
    TouchLookArea* look;
    TouchButton *fire, *aim, *jump, *sprint;

private:
    // The world owns the objects behind the pointers above, so it must outlive this helper.
    TestWorld& t_;
};

// One way to hold (and release) a button or key.
struct Source {
    const char* name;
    // Only queues the event; the caller steps the world to make it count. A press stays held until
    // the same source is fed with down false.
    std::function<void(TestWorld&, Controls&, bool down)> feed;
};

struct ButtonCase {
    const char* query;  // a button or a key
    // Chooses which family of queries the test asks: key, keyDown and keyUp, or button, buttonDown
    // and buttonUp.
    bool isKey;
    std::vector<Source> sources;
};

Source key(const char* k) {
    return {"keyboard", [k](TestWorld& t, Controls&, bool down) { t.input().feedKey(k, down); }};
}
Source scripted(const char* b) {
    return {"scripted", [b](TestWorld& t, Controls&, bool down) { t.input().feedButton(b, down); }};
}
// Takes a pointer to member because the table is built before any Controls exists; each run
// applies it to its own instance and looks up the centre then, after layout.
Source touch(TouchButton* Controls::*which) {
    return {"touch", [which](TestWorld& t, Controls& c, bool down) {
                const Vec2 at = Controls::centre(c.*which);
                t.input().feedPointer(down ? "down" : "up", at);
            }};
}

class Buttons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, HeldWentDownAndWentUpFromEverySource) {
    const ButtonCase& bc = GetParam();
    for (const Source& s : bc.sources) {
        // A new world for each source, so a press left over from one cannot satisfy the checks of
        // the next.
        TestWorld t;
        Controls c(t);
        t.step();  // first layout
        Input& in = t.input();
        auto held = [&] { return bc.isKey ? in.key(bc.query) : in.button(bc.query); };
        auto down = [&] { return bc.isKey ? in.keyDown(bc.query) : in.buttonDown(bc.query); };
        auto up = [&] { return bc.isKey ? in.keyUp(bc.query) : in.buttonUp(bc.query); };
        s.feed(t, c, true);
        t.step();
        // The down edge lasts one frame: true in the frame that takes the press, false in the next
        // although the button is still held. The up edge behaves likewise on release.
        EXPECT_TRUE(held() && down() && !up()) << bc.query << " from " << s.name << ": first frame";
        t.step();
        EXPECT_TRUE(held() && !down() && !up()) << bc.query << " from " << s.name << ": held";
        s.feed(t, c, false);
        t.step();
        EXPECT_TRUE(!held() && !down() && up()) << bc.query << " from " << s.name << ": released";
        t.step();
        EXPECT_TRUE(!held() && !down() && !up()) << bc.query << " from " << s.name << ": after";
    }
}

// Each row lists the sources that must be able to produce its query. Names cross over: Mouse0 and
// LeftControl both hold Fire1, and a scripted button called Space answers the key query Space. The
// query doubles as the test's name, so no two rows may share one.
INSTANTIATE_TEST_SUITE_P(
    Table, Buttons,
    ::testing::Values(ButtonCase{"Fire1", false, {key("Mouse0"), key("LeftControl"), scripted("Fire1"), touch(&Controls::fire)}},
                      ButtonCase{"Fire2", false, {key("Mouse1"), scripted("Fire2"), touch(&Controls::aim)}},
                      ButtonCase{"Jump", false, {key("Space"), scripted("Jump"), touch(&Controls::jump)}},
                      ButtonCase{"LeftShift", true, {key("LeftShift"), scripted("LeftShift"), touch(&Controls::sprint)}},
                      ButtonCase{"Space", true, {key("Space"), scripted("Space")}},
                      ButtonCase{"R", true, {key("R"), scripted("R")}}, ButtonCase{"Tab", true, {key("Tab")}},
                      ButtonCase{"E", true, {key("E")}}, ButtonCase{"F", true, {key("F")}},
                      ButtonCase{"Escape", true, {key("Escape"), scripted("Escape")}},
                      ButtonCase{"Mouse0", true, {key("Mouse0")}}, ButtonCase{"Mouse1", true, {key("Mouse1")}}),
    [](const auto& info) { return std::string(info.param.query); });

TEST(Axes, MovementFromKeysScriptAndStick) {
    struct Row {
        const char* source;
        std::function<void(TestWorld&, Controls&)> feed;
        float h, v;
    };
    // Each row is fed once into a new world and read after one step. The diagonal of D and W gives
    // 1 on both axes, not a shortened vector. The press at x 450 begins outside the stick's 50 to
    // 250, so the stick does not take that finger. The one at 155 is 5 of 100 px off centre, 0.05,
    // and reads as 0, while 0.5 comes through unscaled.
    const std::vector<Row> rows{
        {"keys", [](TestWorld& t, Controls&) { t.input().feedKey("D", true), t.input().feedKey("W", true); }, 1, 1},
        {"arrow keys", [](TestWorld& t, Controls&) { t.input().feedKey("Left", true); }, -1, 0},
        {"scripted", [](TestWorld& t, Controls&) { t.input().feedAxis("Horizontal", 0.5f), t.input().feedAxis("Vertical", -0.25f); }, 0.5f, -0.25f},
        // Stick centre (150, 570) with a half size of 100: 50 px right and 50 px up.
        {"stick", [](TestWorld& t, Controls&) { t.input().feedPointer("down", {200, 520}); }, 0.5f, 0.5f},
        {"stick pushed past its edge", [](TestWorld& t, Controls&) { t.input().feedPointer("down", {450, 570}); }, 0, 0},
        {"stick in the dead zone", [](TestWorld& t, Controls&) { t.input().feedPointer("down", {155, 570}); }, 0, 0},
    };
    for (const Row& r : rows) {
        TestWorld t;
        Controls c(t);
        t.step();
        r.feed(t, c);
        t.step();
        EXPECT_NEAR(t.input().axis("Horizontal"), r.h, 1e-5) << r.source;
        EXPECT_NEAR(t.input().axis("Vertical"), r.v, 1e-5) << r.source;
    }
}

TEST(Axes, StickFollowsItsFingerOutsideItsRectangleAndLetsGo) {
    TestWorld t;
    Controls c(t);
    t.step();
    // The press has to begin inside the rectangle for the stick to take the finger; after that the
    // finger may leave it.
    t.input().feedPointer("down", {150, 570});
    t.step();
    // 300 px over a half size of 100 would be 3.
    t.input().feedPointer("move", {450, 570});  // far right: clamped to 1
    t.step();
    EXPECT_NEAR(t.input().axis("Horizontal"), 1, 1e-5);
    EXPECT_NEAR(c.stick->value().x, 1, 1e-5);
    t.input().feedPointer("up", {450, 570});
    t.step();
    EXPECT_EQ(t.input().axis("Horizontal"), 0);
}

TEST(Axes, LookFromMouseScriptAndLookArea) {
    struct Row {
        const char* source;
        std::function<void(TestWorld&)> feed;
        float x, y;
    };
    const std::vector<Row> rows{
        {"mouse", [](TestWorld& t) { t.input().feedMouseDelta({3, -2}); }, 3, -2},
        {"scripted", [](TestWorld& t) { t.input().feedAxis("Mouse X", 0.4f), t.input().feedAxis("Mouse Y", 0.1f); }, 0.4f, 0.1f},
        // 40 px right and 20 px down at 0.1 per pixel; screen down is look down.
        {"look area", [](TestWorld& t) { t.input().feedPointer("move", {640, 220}); }, 4, -2},
    };
    for (const Row& r : rows) {
        TestWorld t;
        Controls c(t);
        t.step();
        // A finger rests on the look area in every row, so the mouse and scripted rows also show
        // that it adds nothing of its own, and the look area row has a point to move from.
        t.input().feedPointer("down", {600, 200});
        t.step();
        EXPECT_EQ(t.input().axis("Mouse X"), 0) << r.source << ": a finger that stands still does not look";
        r.feed(t);
        t.step();
        EXPECT_NEAR(t.input().axis("Mouse X"), r.x, 1e-5) << r.source;
        EXPECT_NEAR(t.input().axis("Mouse Y"), r.y, 1e-5) << r.source;
    }
}

TEST(Touch, StickAndFireButtonWithTwoFingersAtOnce) {
    TestWorld t;
    Controls c(t);
    t.step();
    t.input().feedTouch(1, "down", {240, 570});  // stick, 90 of its 100 px to the right
    // The pointer counts as a finger of its own beside touch 1, so each control follows its own
    // finger.
    t.input().feedPointer("down", Controls::centre(c.fire));
    t.step();
    EXPECT_NEAR(t.input().axis("Horizontal"), 0.9, 1e-5);
    EXPECT_TRUE(t.input().buttonDown("Fire1"));
    EXPECT_TRUE(t.input().pointerPressConsumed()) << "a press on a control is not a world tap";
    t.input().feedTouch(1, "up", {240, 570});
    t.step();
    EXPECT_EQ(t.input().axis("Horizontal"), 0);
    // Lifting the stick's finger must not release the button that the other one still holds.
    EXPECT_TRUE(t.input().button("Fire1"));
}

TEST(Touch, AControlThatGoesAwayReleasesItsButton) {
    TestWorld t;
    Controls c(t);
    t.step();
    t.input().feedPointer("down", Controls::centre(c.jump));
    t.step();
    EXPECT_TRUE(t.input().button("Jump"));
    // The finger is still down and no "up" is ever fed, so the release has to come from the
    // control being switched off.
    c.jump->object().setActive(false);
    t.step();
    EXPECT_FALSE(t.input().button("Jump"));
}

// A held control's release bindings at teardown: a target that went with the same scene is
// expected to be gone; a target missing while the scene lives is still a located error.
TEST(Touch, ReleaseBindingsAtTeardownSkipOnlyTargetsGoneWithTheScene) {
    // Both rounds hold Fire and then take the gun away. Unloading removes target and control
    // together, and the release binding is skipped in silence; destroying only the gun leaves a
    // live control whose binding reports the missing target once.
    for (const bool unload : {true, false}) {
        SCOPED_TRACE(unload ? "scene unloaded" : "target destroyed, control switched off");
        TestWorld t;
        SceneObject* gun = t.create("Gun");  // made first, so it is torn down first
        gun->addComponent<Button>();
        Controls c(t);
        c.fire->released.push_back(ButtonBinding{Ref<SceneObject>(gun), "", "press", {}});
        t.step();
        t.input().feedPointer("down", Controls::centre(c.fire));
        t.step();
        ASSERT_TRUE(t.input().button("Fire1"));
        if (unload) {
            // No step follows, so the button has to be released within the unload itself.
            t.world().unloadScene();
        } else {
            t.world().destroy(gun);
            // Lets the destroy take effect first, so the gun is gone by the time the control
            // releases.
            t.step();
            c.fire->object().setActive(false);
            t.step();
        }
        EXPECT_FALSE(t.input().button("Fire1"));
        EXPECT_EQ(t.log().count("error: Canvas/Fire TouchButton.release: binding 1 ('press'): the target object is missing"),
                  unload ? 0u : 1u)
            << t.log().joined();
    }
}

TEST(InputLayer, EscapeIsTheBackKeyAndCursorLock) {
    TestWorld t;
    t.input().feedKey("Escape", true);
    t.step();
    EXPECT_TRUE(t.input().backPressed());
    // Escape is never released here, so the second check shows that holding the key does not
    // repeat the back press.
    t.step();
    EXPECT_FALSE(t.input().backPressed()) << "once per press";
    t.input().setCursorLocked(true);
    EXPECT_TRUE(t.input().cursorLocked());
    t.input().driveButton("Trigger", true);
    // Compares the full list of error lines, so the steps before it must not have logged an error
    // either.
    EXPECT_EQ(t.log().linesStartingWith("error: "), std::vector<std::string>{"error: Input.driveButton: unknown button 'Trigger'"});
}

}  // namespace
