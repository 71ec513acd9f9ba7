#include "platform/input/TouchControl.h"

namespace quorvel {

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
    for (const Touch& t : touches)
        if (t.phase == TouchPhase::Began && rect.screenRect().contains(t.position)) {
            id_ = t.id;
            if (t.id == 0) input.consumePointerPress();
            return &t;
        }
    return nullptr;
}

}  // namespace quorvel
