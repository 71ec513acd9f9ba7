/*
 * Turns the followed finger's movement into mouse motion.
 */
#include "platform/input/TouchLookArea.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(TouchLookArea)

void TouchLookArea::describe(TypeBuilder<TouchLookArea>& type) {
    type.field("sensitivity", &TouchLookArea::sensitivity);
}

void TouchLookArea::handlePointers(Input& input, const UiFrame& rect) {
    const Touch* t = finger_.follow(input, rect);
    if (!t || t->delta == Vec2(0)) return;
    // Screen y grows downwards, hence the minus: dragging up 10 pixels at 0.1 adds +1 to y.
    input.driveMouse(Vec2(t->delta.x, -t->delta.y) * sensitivity);
}

}  // namespace quorvel
