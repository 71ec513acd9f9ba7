/*
 * Checks the canvas UI from layout through pointer input to the operations that buttons call. The
 * fixture builds a canvas and a Menu object; tests put rectangles and buttons under the canvas,
 * feed input and step the world so that the UI handles it. A completed press runs the button's
 * bindings, which call operations on the Menu, and the Menu records them as text to compare.
 * Refused or clamped requests are checked through error lines in the captured log. Input has to be
 * fed before the step that should see it.
 */
#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Stands in for a game's menu script. Its operations append their name and argument to one list,
// so a single comparison checks which ran, in what order and with what values. Floats go through
// std::to_string, which prints six decimals: 0.5 is recorded as "Volume 0.500000".
class Menu : public Component {
    QUORVEL_COMPONENT(Menu, Component)
public:
    std::vector<std::string> calls;
    void Next() { calls.push_back("Next"); }
    void Mode(int m) { calls.push_back("Mode " + std::to_string(m)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
};
// Bindings find operations by these strings, so a name changed here must change in the tests'
// bindings and expected error lines too.
void Menu::describe(TypeBuilder<Menu>& t) {
    t.op("Next", &Menu::Next).op("Mode", &Menu::Mode).op("Say", &Menu::Say).op("Volume", &Menu::Volume);
}
QUORVEL_REGISTER_COMPONENT(Menu)

// A canvas at the reference size (1 canvas unit = 1 pixel) and helpers to place things.
class Ui : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the world, the log capture and the
    // recorded calls start afresh.
    void SetUp() override {
        canvas = t.create("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<UiFrame>();
        menu = t.create("Menu")->addComponent<Menu>();
    }
    // A rectangle with its bottom-left corner at (x, y) in canvas units (y up), as a child of `parent`.
    SceneObject* rect(const std::string& name, SceneObject* parent, float x, float y, float w, float h) {
        SceneObject* o = t.create(name, parent);
        auto* r = o->addComponent<UiFrame>();
        // With both anchors on the parent's bottom-left corner, the anchors span no area, so
        // sizeDelta is the whole size. With the pivot at the rectangle's own bottom-left corner,
        // anchoredPosition is that corner's offset from the parent's.
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0, 0};
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        return o;
    }
    Button* button(const std::string& name, SceneObject* parent, float x, float y, float w, float h, std::string op,
                   OpArg arg = {}) {
        SceneObject* o = rect(name, parent, x, y, w, h);
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        // The empty component name lets the operation be found on whichever component of the menu
        // object has it. Tests that need more bindings append them after this one.
        b->bindings.push_back({menu->object(), "", std::move(op), std::move(arg)});
        return b;
    }
    // A pointer press and release at screen pixels (origin top-left).
    void click(float x, float y) {
        t.input().feedPointer("down", {x, y});
        // Press and release get a frame each, so the UI handles the press before the release
        // arrives.
        t.step();
        t.input().feedPointer("up", {x, y});
        t.step();
    }
    UiSystem& ui() { return UiSystem::of(t.world()); }
    TestWorld t;
    SceneObject* canvas = nullptr;
    Menu* menu = nullptr;
};

// One screen size and match value, with the scale factor the canvas should reach.
struct ScaleCase {
    int width, height;
    float match;
    float scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FitsTheReferenceResolution) {
    TestWorld t;
    auto* c = t.create("Canvas")->addComponent<Canvas>();
    c->matchWidthOrHeight = GetParam().match;
    // The size is set before the layout call because the scale factor is read from that layout's
    // result.
    Device::of(t.world()).setScreenSize(GetParam().width, GetParam().height);
    UiSystem::of(t.world()).layout(t.world());
    EXPECT_NEAR(c->scaleFactor(), GetParam().scale, 1e-4);
}

// The 1280x1440 rows tell the blend apart: the width ratio to 1280x720 is 1 and the height ratio
// is 2. Match 0 takes the width, 1 takes the height, and 0.5 gives 2^0.5 = 1.41421, where a plain
// average would give 1.5.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1280, 720, 0.5f, 1}, ScaleCase{2560, 1440, 0.5f, 2},
                                           ScaleCase{1280, 1440, 0, 1}, ScaleCase{1280, 1440, 1, 2},
                                           ScaleCase{1280, 1440, 0.5f, 1.41421f}, ScaleCase{640, 360, 0.5f, 0.5f}));

TEST_F(Ui, AnchorsPlaceRectanglesInsideTheirParents) {
    Device::of(t.world()).setScreenSize(2560, 1440);  // scale 2
    SceneObject* corner = t.create("Corner", canvas);
    auto* r = corner->addComponent<UiFrame>();
    // Anchors and pivot share the top-right corner, so the offset of -10, -10 moves the
    // rectangle's own top-right corner 10 units in from the canvas's.
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};  // top-right
    r->anchoredPosition = {-10, -10};
    r->sizeDelta = {200, 100};
    SceneObject* fill = t.create("Fill", corner);
    auto* f = fill->addComponent<UiFrame>();
    f->stretch();
    f->sizeDelta = {-20, -20};  // 10 units of padding all round
    ui().layout(t.world());
    const UiRect a = r->screenRect();
    // At scale 2 the 10-unit offset is 20 pixels and the 200-unit width is 400, so the left edge
    // is at 2560 - 20 - 400 = 2140. Canvas y points up but screen y counts from the top, so 10
    // units below the top edge reads as 20.
    EXPECT_FLOAT_EQ(a.x, 2560 - 20 - 400);
    EXPECT_FLOAT_EQ(a.y, 20);
    EXPECT_FLOAT_EQ(a.width, 400);
    EXPECT_FLOAT_EQ(a.height, 200);
    const UiRect b = f->screenRect();
    EXPECT_FLOAT_EQ(b.x, a.x + 20);
    EXPECT_FLOAT_EQ(b.y, a.y + 20);
    // The parent's 200x100 units less 20 each way leaves 180x80, which is 360x160 pixels at scale
    // 2.
    EXPECT_FLOAT_EQ(b.width, 360);
    EXPECT_FLOAT_EQ(b.height, 160);
}

TEST_F(Ui, PressLandsOnTheTopmostActiveButton) {
    // Panel A with its button; panel B drawn later, its background covering the right half.
    SceneObject* a = rect("PanelA", canvas, 0, 0, 1280, 720);
    Button* play = button("Play", a, 500, 300, 300, 100, "Mode", 1);
    SceneObject* b = rect("PanelB", canvas, 640, 0, 640, 720);
    // The Image is what catches presses on the panel's background. At x 660 the pointer is inside
    // Play, which spans 500..800, yet panel B takes the press and nothing is called.
    b->addComponent<Image>();
    Button* back = button("Back", b, 80, 300, 100, 100, "Mode", 2);  // canvas x 720..820
    struct Row {
        float x, y;
        bool panelB;
        const char* call;  // empty: nothing pressed
    };
    // Screen y is from the top: canvas y 300..400 is screen 320..420.
    for (Row r : {Row{550, 370, true, "Mode 1"}, Row{660, 370, true, ""}, Row{750, 370, true, "Mode 2"},
                  Row{660, 370, false, "Mode 1"}, Row{750, 370, false, "Mode 1"}, Row{100, 100, true, ""}}) {
        b->setActive(r.panelB);
        // Cleared for each row, so the comparison sees that row's click alone.
        menu->calls.clear();
        click(r.x, r.y);
        EXPECT_EQ(menu->calls, r.call[0] ? std::vector<std::string>{r.call} : std::vector<std::string>{})
            << r.x << "," << r.y << " panel B " << r.panelB;
    }
    // Play is hit at 550 with panel B shown, and at 660 and 750 with it hidden. Back is hit once,
    // at 750 with the panel shown.
    EXPECT_EQ(play->pressCount(), 3);
    EXPECT_EQ(back->pressCount(), 1);
}

TEST_F(Ui, AUiPressIsNotAlsoAWorldTap) {
    SceneObject* panel = rect("Panel", canvas, 0, 0, 400, 720);
    panel->addComponent<Image>();
    t.input().feedPointer("down", {100, 100});
    t.step();
    // The panel has an Image but no button, so a press is consumed even when it triggers nothing.
    EXPECT_TRUE(t.input().pointerPressConsumed());
    t.input().feedPointer("up", {100, 100});
    // Fed in the same frame as the release before it. The flag then has to describe this new
    // press, not the consumed one from the frame before.
    t.input().feedPointer("down", {900, 100});  // outside every UI element
    t.step();
    EXPECT_FALSE(t.input().pointerPressConsumed());
    panel->getComponent<Image>()->raycastTarget = false;
    t.input().feedPointer("up", {900, 100});
    t.input().feedPointer("down", {100, 100});
    t.step();
    EXPECT_FALSE(t.input().pointerPressConsumed()) << "an image that catches no presses lets them through";
}

// A window click feeds both the pointer and "Mouse0": on a control it is the control's press only,
// until the button is released; elsewhere it is a game click as before.
TEST_F(Ui, AMouseClickOnAControlIsNoGameClick) {
    // Canvas y 620..720 is the top 100 pixels of the screen, so the click at (50, 50) is on the
    // button.
    button("Pause", canvas, 0, 620, 100, 100, "Next");
    const auto mouse = [&](float x, float y, bool down) {
        t.input().feedPointer(down ? "down" : "up", {x, y});
        // Both feeds come before the one step, so the UI and the key state meet the click in the
        // same frame.
        t.input().feedKey("Mouse0", down);
        t.step();
    };
    mouse(50, 50, true);
    EXPECT_FALSE(t.input().keyDown("Mouse0"));
    EXPECT_FALSE(t.input().buttonDown("Fire1"));
    // A frame with no new input checks that the key stays hidden while held, not just in the frame
    // of the press.
    t.step();
    EXPECT_FALSE(t.input().key("Mouse0")) << "still held, still the control's";
    mouse(50, 50, false);
    // The game was never shown this key going down, so it must not see it come up either.
    EXPECT_FALSE(t.input().keyUp("Mouse0"));
    EXPECT_EQ(menu->calls, std::vector<std::string>{"Next"});
    mouse(900, 300, true);  // on no control
    EXPECT_TRUE(t.input().keyDown("Mouse0"));
    // "Fire1" follows "Mouse0", so the two are hidden together on a control and reported together
    // elsewhere.
    EXPECT_TRUE(t.input().buttonDown("Fire1"));
    mouse(900, 300, false);
    EXPECT_TRUE(t.input().keyUp("Mouse0"));
}

TEST_F(Ui, ClickNeedsPressAndReleaseOnTheSameButtonAndATextChildCounts) {
    Button* b = button("Play", canvas, 0, 620, 200, 100, "Next");
    // The label fills the button and has no Button of its own, so a press on it counts only if it
    // is passed up to the parent.
    SceneObject* label = rect("Label", &b->object(), 0, 0, 200, 100);
    label->addComponent<Text>()->text = "Play";
    t.input().feedPointer("down", {50, 50});
    t.step();
    // Play covers screen x 0..200 and y 0..100, so this release is well outside it and the press
    // is dropped.
    t.input().feedPointer("up", {600, 600});
    t.step();
    EXPECT_TRUE(menu->calls.empty()) << "released elsewhere";
    click(50, 50);  // lands on the label first
    EXPECT_EQ(menu->calls, std::vector<std::string>{"Next"});
    b->interactable = false;
    click(50, 50);
    // Still the one call from before: a button that is not interactable calls nothing.
    EXPECT_EQ(menu->calls.size(), 1u);
}

TEST_F(Ui, HigherSortOrderCanvasLiesOnTop) {
    SceneObject* overlay = t.create("Overlay");
    overlay->addComponent<Canvas>()->sortOrder = 5;
    overlay->addComponent<UiFrame>();
    // The overlay comes first in the scene but is drawn last.
    button("Low", canvas, 0, 0, 1280, 720, "Mode", 1);
    // Both buttons fill the 1280x720 screen, so (10, 10) is inside both and only the drawing order
    // decides between them.
    Button* high = button("High", overlay, 0, 0, 1280, 720, "Mode", 2);
    click(10, 10);
    EXPECT_EQ(menu->calls, std::vector<std::string>{"Mode 2"});
    overlay->setActive(false);
    click(10, 10);
    EXPECT_EQ(menu->calls.back(), "Mode 1");
    // High keeps its single press, so the second click went to Low alone once the overlay was
    // inactive.
    EXPECT_EQ(high->pressCount(), 1);
}

TEST_F(Ui, BindingsCallOperationsWithTheirArguments) {
    Button* b = button("Multi", canvas, 0, 0, 10, 10, "Next");
    b->bindings.push_back({menu->object(), "", "Mode", 3});
    b->bindings.push_back({menu->object(), "Menu", "Say", std::string("hi")});
    b->bindings.push_back({menu->object(), "", "Volume", 0.5f});
    b->bindings.push_back({menu->object(), "", "Volume", 2});  // an int is taken for a float
    // Called directly, with no pointer or layout involved. The bindings run in list order, which
    // the expected calls depend on.
    EXPECT_TRUE(b->press());
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"Next", "Mode 3", "Say hi", "Volume 0.500000", "Volume 2.000000"}));
}

TEST_F(Ui, BrokenBindingsGiveOneLineEachAndTheRestStillRun) {
    SceneObject* gone = t.create("Gone");
    // The helper's binding is the first broken one, with an unknown operation. Then come a
    // destroyed target, a component the menu object lacks, an argument of the wrong type, and a
    // good binding last to show that the failures do not stop the run.
    Button* b = button("Play", canvas, 0, 0, 10, 10, "Nope");
    b->bindings.push_back({gone, "", "Next", {}});
    b->bindings.push_back({menu->object(), "Text", "Next", {}});
    b->bindings.push_back({menu->object(), "", "Mode", std::string("x")});
    b->bindings.push_back({menu->object(), "", "Next", {}});
    t.world().destroy(gone);
    t.step();
    // Leaves only the lines written by the press below, so the count of four is exact.
    t.log().clear();
    // The press reports success although four of its five bindings fail.
    EXPECT_TRUE(b->press());
    EXPECT_EQ(menu->calls, std::vector<std::string>{"Next"});
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 4u) << t.log().joined();
    // Messages number bindings from 1, so errors[0] speaks of binding 1.
    EXPECT_EQ(errors[0], "error: Canvas/Play Button.press: binding 1: no component on 'Menu' has an operation 'Nope'");
    EXPECT_EQ(errors[1], "error: Canvas/Play Button.press: binding 2 ('Next'): the target object is missing");
    EXPECT_EQ(errors[2], "error: Canvas/Play Button.press: binding 3: no component Text on 'Menu' has an operation 'Next'");
    EXPECT_NE(errors[3].find("Menu.Mode: takes an int, got a string"), std::string::npos) << errors[3];
}

TEST_F(Ui, ScriptedPressesByOpArgAndPath) {
    SceneObject* pause = rect("Pause", canvas, 0, 0, 10, 10);
    button("One", pause, 0, 0, 10, 10, "Mode", 1);
    button("Two", pause, 20, 0, 10, 10, "Mode", 2);
    button("Next", canvas, 40, 0, 10, 10, "Next");
    // A scripted press names an operation, an argument and a path, and may leave some empty. The
    // argument 2 picks Two over One, which has the same operation; the third press finds One by
    // path alone. All three run in this one frame, in the order fed.
    t.input().feedPress({"Mode", 2, ""});
    t.input().feedPress({"Next", {}, ""});
    t.input().feedPress({"", {}, "Canvas/Pause/One"});
    t.step();
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"Mode 2", "Next", "Mode 1"}));
    pause->setActive(false);
    // With no argument given, a button with the operation "Mode" would do, but both are under the
    // inactive Pause.
    t.input().feedPress({"Mode", {}, ""});
    t.input().feedPress({"", {}, "Canvas/Pause/One"});
    t.input().feedPress({"Mode", 9, ""});
    t.step();
    // None of the three refused presses reached the menu; each left one error line instead.
    EXPECT_EQ(menu->calls.size(), 3u);
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              (std::vector<std::string>{"error: UI: press of op 'Mode' found no active button to press",
                                        "error: UI: press of 'Canvas/Pause/One' found no active button to press",
                                        "error: UI: press of op 'Mode' with 9 found no active button to press"}));
}

TEST_F(Ui, SliderClampsItsValueAndFollowsTheDraggedPointer) {
    SceneObject* o = rect("Volume", canvas, 100, 0, 200, 50);
    auto* s = o->addComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    std::vector<float> heard;
    // Listeners hear the value after clamping: setValue(12) is heard as 10 and setValue(-1) as 0.
    s->onValueChanged([&](float v) { heard.push_back(v); });
    s->setValue(4);
    s->setValue(12);
    EXPECT_FLOAT_EQ(s->value(), 10);
    s->setValue(-1);
    EXPECT_FLOAT_EQ(s->value(), 0);
    // One line for each value out of range; setting 4 logs nothing.
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 2u);
    EXPECT_EQ(t.log().linesStartingWith("error: ")[0], "error: Canvas/Volume Slider.value: value 12 is outside 0..10; clamped");
    s->wholeNumbers = true;
    // The slider spans x 100..300, so 150 is (150 - 100) / 200 = 0.25 of the way, or 2.5 on the
    // 0..10 scale. Its canvas y 0..50 is screen 670..720, which holds y 700.
    t.input().feedPointer("down", {150, 700});  // a quarter of the way along
    t.step();
    EXPECT_FLOAT_EQ(s->value(), 3) << "2.5 rounds to a whole number";
    t.input().feedPointer("move", {400, 700});  // dragged past the end
    t.step();
    EXPECT_FLOAT_EQ(s->value(), 10);
    t.input().feedPointer("up", {400, 700});
    t.step();
    // Three values set by code, then the press and the drag. The release adds no call of its own.
    EXPECT_EQ(heard, (std::vector<float>{4, 10, 0, 3, 10}));
}

// How bindings read from a scene file, with "#menu" resolving to the menu object.
TEST_F(Ui, BindingsReadFromSceneData) {
    struct Context : FieldContext {
        // A local struct cannot reach the fixture's members, so it carries its own pointer to the
        // menu object.
        SceneObject* menu;
        SceneObject* resolveObject(std::string_view ref) override {
            if (ref == "#menu") return menu;
            error("dangling reference \"" + std::string(ref) + "\"");
            return nullptr;
        }
    } ctx;
    ctx.menu = &menu->object();
    const FieldInfo* f = Button::staticTypeInfo().findField("bindings");
    // An ASSERT stops the test here, as the pointer is used below.
    ASSERT_NE(f, nullptr);
    Button* b = button("Play", canvas, 0, 0, 10, 10, "Next");
    ASSERT_TRUE(f->read(*b, Json::parse(R"([{"target": "#menu", "op": "Mode", "arg": 2},
                                            {"target": "#menu", "component": "Menu", "op": "Say", "arg": "go"}])"), ctx))
        << ctx.lastError;
    b->press();
    // No "Next" in the list: reading replaced the binding the helper had added rather than
    // appending to it.
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"Mode 2", "Say go"}));
    // Writing gives the target by its name, not as the "#menu" it was read from, and leaves out
    // the component when none was named.
    EXPECT_EQ(f->write(*b)[0], Json::parse(R"({"target": "Menu", "op": "Mode", "arg": 2})"));
    struct Row {
        const char* json;
        const char* error;
    };
    // Each row has one mistake: an unknown reference, no operation, no target, a list as argument,
    // and a misspelt field name. The read must return false and leave the reason in lastError.
    for (Row r : {Row{R"([{"target": "#nowhere", "op": "Next"}])", "dangling reference"},
                  Row{R"([{"target": "#menu"}])", "a binding is"}, Row{R"([{"op": "Next"}])", "has no target"},
                  Row{R"([{"target": "#menu", "op": "Next", "arg": [1]}])", "arg must be"},
                  Row{R"([{"target": "#menu", "op": "Next", "args": 1}])", "unknown field 'args'"}}) {
        EXPECT_FALSE(f->read(*b, Json::parse(r.json), ctx)) << r.json;
        EXPECT_NE(ctx.lastError.find(r.error), std::string::npos) << ctx.lastError;
    }
}

TEST_F(Ui, ImageFillAmountIsClamped) {
    auto* img = rect("Bar", canvas, 0, 0, 10, 10)->addComponent<Image>();
    img->setFillAmount(0.25f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
    img->setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    // Only 1.5 is reported; 0.25 is in range and logs nothing.
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u);
}

}  // namespace
