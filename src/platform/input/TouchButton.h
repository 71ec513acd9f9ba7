#pragma once
// An on-screen button that holds an input button or key ("Fire1", "Fire2",
// "Jump", "LeftShift", ...) while a finger rests on it, and calls its
// `pressed` bindings when the finger lands and `released` when it lets go.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/TouchControl.h"
#include "platform/ui/Button.h"

namespace quorvel {

class TouchButton : public Component, public PointerHandler {
    QUORVEL_COMPONENT(TouchButton, Component)
public:
    std::string button = "Fire1";
    std::string label;  // what the player reads on it; empty: the button's name
    std::vector<ButtonBinding> pressed;
    std::vector<ButtonBinding> released;

    bool held() const { return held_; }
    const std::string& shownLabel() const { return label.empty() ? button : label; }
    void handlePointers(Input& input, const UiFrame& rect) override;

private:
    void onDisable() override;
    TouchFollower finger_;
    bool held_ = false;
};

}  // namespace quorvel
