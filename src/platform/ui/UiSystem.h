#pragma once
// Step 1 for the UI: lays out every canvas, lands scripted presses and pointer
// presses on buttons, drags sliders, and lets on-screen controls read the
// fingers. A pointer press on any UI element that catches presses is consumed,
// so it is not also a tap on the 3D world; systems that look for world taps
// must come after this one.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace quorvel {

class Button;
class Canvas;
class PointerHandler;
class UiFrame;
class Slider;

class UiSystem final : public WorldSystem {
public:
    static UiSystem& of(World& world) { return world.system<UiSystem>(); }

    void input(World& world) override;
    // Lays out every active canvas for the current screen size.
    void layout(World& world);

    struct Hit {
        UiFrame* rect = nullptr;  // topmost element that catches presses
        Button* button = nullptr;        // the button it belongs to, if any
        Slider* slider = nullptr;
    };
    // Uses the last layout; screen pixels, origin top-left.
    Hit hitTest(Vec2 screenPoint) const;
    // The topmost pressable button bound to `op` with `arg` (an empty arg matches any).
    Button* findButton(const std::string& op, const OpArg& arg) const;
    // Lands one scripted press; false after an error line.
    bool press(World& world, const Input::Press& press);
    std::size_t elementCount() const { return draw_.size(); }

private:
    struct Entry {
        Ref<UiFrame> rect;
        Ref<Button> button;  // own or nearest parent button
        Ref<Slider> slider;
        bool catches = false;
        bool ownButton = false;
    };
    void walk(SceneObject& object, const struct UiRectArg& parent, Canvas& canvas, Button* button, Slider* slider);

    std::vector<Entry> draw_;  // drawing order: later ones lie on top
    std::vector<std::pair<Ref<Component>, PointerHandler*>> handlers_;
    Ref<Button> pressed_;
    Ref<Slider> dragging_;
    float screenHeight_ = 0;
    float scale_ = 1;
    int order_ = 0;
};

}  // namespace quorvel
