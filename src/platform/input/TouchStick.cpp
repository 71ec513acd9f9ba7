/*
 * Turns the followed finger's offset from the centre of the control into a vector of length at
 * most 1, stored in value_ and sent to both axes; with no touch, or inside the dead zone, value_
 * stays 0 and no axis is driven.
 */
#include "platform/input/TouchStick.h"

#include <algorithm>

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(TouchStick)

void TouchStick::describe(TypeBuilder<TouchStick>& type) {
    type.field("deadZone", &TouchStick::deadZone).state("value", [](const TouchStick& s) {
        return FieldCodec<Vec2>::write(s.value_);
    });
}

void TouchStick::handlePointers(Input& input, const UiFrame& rect) {
    const Touch* t = finger_.follow(input, rect);
    value_ = Vec2(0);
    if (!t || t->phase == TouchPhase::Ended) return;
    const UiRect& r = rect.screenRect();
    // At least 1, so an empty rectangle cannot cause a division by 0.
    const float half = std::max(1.f, std::min(r.width, r.height) / 2);
    Vec2 v = (t->position - r.centre()) / half;
    v.y = -v.y;  // screen y grows downwards
    const float len = glm::length(v);
    if (len < deadZone) return;
    if (len > 1) v /= len;
    value_ = v;
    input.driveAxis("Horizontal", v.x);
    input.driveAxis("Vertical", v.y);
}

}  // namespace quorvel
