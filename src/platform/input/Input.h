#pragma once
// Input queries in the shape of a keyboard-and-mouse input system. Sources
// (window events, touch controls, scripted input, tests) feed events at any
// time; step 1 of the frame turns them into held / went-down / went-up states.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/OpArg.h"
#include "platform/core/World.h"

namespace quorvel {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger (or the primary pointer, which is always touch 0).
struct Touch {
    int id = 0;
    Vec2 position{0};
    Vec2 delta{0};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input final : public WorldSystem {
public:
    static Input& of(World& world) { return world.system<Input>(); }

    // Keys by name: "LeftShift", "Space", "R", "Tab", "E", "F", "Escape", "Mouse0",
    // "Mouse1", "W", "A", "S", "D", "Left", "Right", "Up", "Down", "LeftControl".
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    // Buttons: "Fire1" (Mouse0, LeftControl), "Fire2" (Mouse1), "Jump" (Space).
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    // Axes: "Horizontal", "Vertical" (keys or a held value), "Mouse X", "Mouse Y".
    float axis(std::string_view name) const;

    // Primary pointer in screen pixels (origin top-left).
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerWentDown() const { return pointerDown_; }
    bool pointerWentUp() const { return pointerUp_; }
    // The UI consumed this frame's press (so it is not also a tap on the world).
    void consumePointerPress() { pointerConsumed_ = true; }
    // A control took this frame's press: the mouse button that made it (a window click feeds
    // both the pointer and "Mouse0") is no game input until it is released.
    void swallowMouseClick();
    bool pointerPressConsumed() const { return pointerConsumed_; }

    // Every finger down this frame (and the ones lifted this frame, as Ended),
    // the primary pointer as id 0. Valid until the next step 1.
    const std::vector<Touch>& touches() const { return touches_; }
    // The topmost UI element that catches a finger that went down this frame, with its drawing
    // order: an on-screen control drawn under it (under a dialog) does not take that finger.
    struct TouchTop {
        int id = 0;
        int drawOrder = -1;
        const SceneObject* object = nullptr;
    };
    void setTouchTop(TouchTop top) { touchTops_.push_back(top); }
    const TouchTop* touchTop(int id) const {
        for (const TouchTop& t : touchTops_)
            if (t.id == id) return &t;
        return nullptr;
    }

    // Escape is also the phone's back key.
    bool backPressed() const { return keyDown("Escape"); }

    bool cursorLocked() const { return cursorLocked_; }
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }

    // Feeding. Unknown names give an error line and are ignored.
    static bool isKnownKey(std::string_view name);
    static bool isKnownButton(std::string_view name);
    static bool isKnownAxis(std::string_view name);
    void feedKey(std::string_view name, bool down);
    void feedButton(std::string_view name, bool down);  // held until released
    // An axis value held until set again ("Mouse X"/"Mouse Y" too).
    void feedAxis(std::string_view name, float value);
    // Mouse motion this frame, added to "Mouse X"/"Mouse Y".
    void feedMouseDelta(Vec2 delta) { pendingMouse_ += delta; }
    void feedPointer(std::string_view phase, Vec2 position);  // "down", "move", "up"
    // Further fingers (id >= 1), phases as for the pointer.
    void feedTouch(int id, std::string_view phase, Vec2 position);

    // On-screen controls drive the queries directly, from step 1 of this frame on:
    // a held button or key, an axis value (reset every frame) and look motion.
    void driveButton(std::string_view name, bool held);
    void driveAxis(std::string_view name, float value);
    void driveMouse(Vec2 delta) { mouse_ += delta; }

    // "Press the UI button bound to op (with arg)" or "of the object at path":
    // queued here and consumed by the UI at step 1 of the next frame.
    struct Press {
        std::string op;
        OpArg arg;
        std::string path;
    };
    void feedPress(Press press) { pendingPresses_.push_back(std::move(press)); }
    // Presses for this frame; the UI takes them (and reports the ones it cannot land).
    std::vector<Press> takePresses() { return std::move(presses_); }

    // Sources fed at the start of step 1, before this frame's events become states
    // (scripted input uses it, so an event set for frame N is seen in frame N).
    void addSource(std::function<void(World&, Input&)> source) { sources_.push_back(std::move(source)); }

    void input(World&) override;

private:
    struct Switch {
        std::string name;
        bool held = false, down = false, up = false;
        bool swallowed = false;  // went down on a control: not reported until released
    };
    struct Event {
        std::string name;
        bool down;
        bool isButton;
    };
    const Switch* findKey(std::string_view name) const;
    const Switch* findButton(std::string_view name) const;
    Switch& keyState(std::string_view name);
    Switch& buttonState(std::string_view name);
    float heldAxis(std::string_view name, bool& set) const;

    const Switch* findDriven(std::string_view name) const;
    void updateTouches();

    std::vector<Switch> keys_, buttons_, driven_;
    std::vector<std::pair<std::string, float>> drivenAxes_;
    struct TouchEvent {
        int id;
        int phase;
        Vec2 at;
    };
    std::vector<TouchEvent> pendingTouches_;
    std::vector<Touch> touches_;
    std::vector<TouchTop> touchTops_;
    Vec2 lastPointer_{0};
    std::vector<Event> pending_;
    std::vector<std::pair<std::string, float>> axes_;
    Vec2 pendingMouse_{0}, mouse_{0};
    Vec2 pointer_{0};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false, pointerConsumed_ = false;
    struct PointerEvent {
        int phase;
        Vec2 at;
    };
    std::vector<PointerEvent> pendingPointer_;
    bool cursorLocked_ = false;
    std::vector<Press> pendingPresses_, presses_;
    std::vector<std::function<void(World&, Input&)>> sources_;
};

}  // namespace quorvel
