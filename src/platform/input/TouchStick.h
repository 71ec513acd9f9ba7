#pragma once
// The on-screen movement stick: a finger's offset from the centre of the
// rectangle, as a fraction of its half size, drives "Horizontal" and "Vertical".
#include "platform/core/Component.h"
#include "platform/input/TouchControl.h"

namespace quorvel {

class TouchStick : public Component, public PointerHandler {
    QUORVEL_COMPONENT(TouchStick, Component)
public:
    float deadZone = 0.1f;  // offsets shorter than this read as 0

    Vec2 value() const { return value_; }
    void handlePointers(Input& input, const UiFrame& rect) override;

private:
    void onDisable() override { value_ = Vec2(0); }
    TouchFollower finger_;
    Vec2 value_{0};
};

}  // namespace quorvel
