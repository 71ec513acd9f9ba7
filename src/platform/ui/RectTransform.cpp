/*
 * Registers the anchors, pivot, offset and size as scene fields, and exposes the screen rectangle
 * as state.
 */
#include "platform/ui/RectTransform.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(RectTransform)

void RectTransform::describe(TypeBuilder<RectTransform>& type) {
    type.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .state("rect", [](const RectTransform& r) {
            // The array carries no names, so its order of x, y, width, height is what readers
            // depend on.
            const UiRect& s = r.screen_;
            return Json::array({s.x, s.y, s.width, s.height});
        });
}

}  // namespace quorvel
