#pragma once
// An on-screen button that holds an input button or key ("Fire1", "Fire2",
// "Jump", "LeftShift", ...) while a finger rests on it.
#include <string>

#include "platform/core/Component.h"
#include "platform/input/TouchControl.h"

namespace quorvel {

class TouchButton : public Component, public PointerHandler {
    QUORVEL_COMPONENT(TouchButton, Component)
public:
    std::string button = "Fire1";

    bool held() const { return held_; }
    void handlePointers(Input& input, const RectTransform& rect) override;

private:
    void onDisable() override;
    TouchFollower finger_;
    bool held_ = false;
};

}  // namespace quorvel
