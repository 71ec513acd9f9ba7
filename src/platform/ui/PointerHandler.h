#pragma once
// A UI component that reads the fingers itself (the on-screen stick, look area
// and buttons). The UI system calls it at step 1 after the layout and the
// button presses, in drawing order.
#include "platform/input/Input.h"

namespace quorvel {

class UiFrame;

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // `rect` is the handler's own rectangle as laid out this frame.
    virtual void handlePointers(Input& input, const UiFrame& rect) = 0;
};

}  // namespace quorvel
