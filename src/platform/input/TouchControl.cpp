#include "platform/input/TouchControl.h"

#include "platform/core/SceneObject.h"

namespace quorvel {

namespace {
// Whether the finger is free for the control: nothing that catches it is drawn over the control,
// other than the control itself or what it holds (a label).
bool freeFor(const Input& input, int id, const UiFrame& rect) {
    const Input::TouchTop* top = input.touchTop(id);
    if (!top || top->drawOrder <= rect.drawOrder()) return true;
    for (const SceneObject* o = top->object; o; o = o->parent())
        if (o == &rect.object()) return true;
    return false;
}
}  // namespace

const Touch* TouchFollower::follow(Input& input, const UiFrame& rect) {
    const auto& touches = input.touches();
    if (id_ >= 0) {
        for (const Touch& t : touches)
            if (t.id == id_) {
                if (t.phase == TouchPhase::Ended) id_ = -1;
                return &t;
            }
        id_ = -1;  // lost (the source stopped reporting it)
    }
    // A finger that lands on something drawn over the control (a dialog) is not the control's.
    for (const Touch& t : touches)
        if (t.phase == TouchPhase::Began && rect.screenRect().contains(t.position) &&
            freeFor(input, t.id, rect)) {
            id_ = t.id;
            if (t.id == 0) input.consumePointerPress();
            return &t;
        }
    return nullptr;
}

}  // namespace quorvel
