#include "platform/input/TouchButton.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(TouchButton)

void TouchButton::describe(TypeBuilder<TouchButton>& type) {
    type.field("button", &TouchButton::button)
        .field("label", &TouchButton::label)
        .field("pressed", &TouchButton::pressed)
        .field("released", &TouchButton::released)
        .state("held", [](const TouchButton& b) { return b.held_; })
        .check([](const TouchButton& b, CheckContext& ctx) {
            if (!Input::isKnownButton(b.button) && !Input::isKnownKey(b.button))
                ctx.error("TouchButton.button: unknown button '" + b.button + "'");
            checkBindings(b.pressed, ctx);
            checkBindings(b.released, ctx);
        });
}

void TouchButton::handlePointers(Input& input, const UiFrame& rect) {
    const Touch* t = finger_.follow(input, rect);
    // follow still returns the finger on the frame it lifts, so the phase must be tested too.
    const bool now = t && t->phase != TouchPhase::Ended;
    // Drives true on every held frame and false once on release; an idle control drives nothing.
    if (now != held_ || now) input.driveButton(button, now);
    const bool was = held_;
    held_ = now;
    // Only touch 0, the primary pointer, can share its press with a mouse button.
    if (now && !was && t->id == 0) input.swallowMouseClick();
    // After the input button, so a binding reads the button as held on the press.
    if (now && !was) callBindings(*this, "press", pressed);
    if (!now && was) callBindings(*this, "release", released);
}

void TouchButton::onDisable() {
    // A control that vanishes under the finger lets go of its button.
    if (held_) {
        Input::of(world()).driveButton(button, false);
        held_ = false;
        // Torn down with its object: targets destroyed with the same scene are gone already.
        callBindings(*this, "release", released,
                     object().destroyed() ? GoneTargets::Skip : GoneTargets::Report);
    }
}

}  // namespace quorvel
