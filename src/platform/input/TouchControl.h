#pragma once
// What the on-screen controls share: following the one finger that began
// inside the control's rectangle until it lifts. Controls should not overlap.
#include "platform/input/Input.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiFrame.h"

namespace quorvel {

class TouchFollower {
public:
    // The finger this control follows this frame, or null. A finger that begins
    // inside `rect` is taken; the primary pointer is then not a world tap.
    const Touch* follow(Input& input, const UiFrame& rect);
    bool active() const { return id_ >= 0; }

private:
    int id_ = -1;
};

}  // namespace quorvel
