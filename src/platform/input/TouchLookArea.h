#pragma once
// The on-screen look area: a finger dragged across it turns into "Mouse X" and
// "Mouse Y" motion, `sensitivity` units per pixel.
#include "platform/core/Component.h"
#include "platform/input/TouchControl.h"

namespace quorvel {

class TouchLookArea : public Component, public PointerHandler {
    QUORVEL_COMPONENT(TouchLookArea, Component)
public:
    float sensitivity = 0.1f;

    void handlePointers(Input& input, const UiFrame& rect) override;

private:
    TouchFollower finger_;
};

}  // namespace quorvel
