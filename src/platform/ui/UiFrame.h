#pragma once
// A UI rectangle placed inside its parent's rectangle by anchors (0..1 of the
// parent, (0, 0) bottom-left), a pivot, an offset and a size change, in canvas
// units. The UI system lays it out every frame into screen pixels (origin
// top-left, like pointer positions).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class Canvas;

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // screen pixels, x/y the top-left corner
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Vec2 centre() const { return {x + width / 2, y + height / 2}; }
};

class UiFrame : public Component {
    QUORVEL_COMPONENT(UiFrame, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Set by the last layout.
    const UiRect& screenRect() const { return screen_; }
    Canvas* canvas() const { return canvas_; }
    int drawOrder() const { return order_; }
    // Anchors that stretch over the whole parent.
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
    }

private:
    friend class UiSystem;
    UiRect local_;   // canvas units, y up, origin bottom-left of the canvas
    UiRect screen_;
    Canvas* canvas_ = nullptr;  // valid for the frame of the layout only
    int order_ = -1;
};

}  // namespace quorvel
