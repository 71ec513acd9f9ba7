/*
 * Registers the layout inputs as scene fields and exposes the resulting screen rectangle as state;
 * it is all zeros until a first layout.
 */
#include "platform/ui/UiFrame.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(UiFrame)

void UiFrame::describe(TypeBuilder<UiFrame>& type) {
    type.field("anchorMin", &UiFrame::anchorMin)
        .field("anchorMax", &UiFrame::anchorMax)
        .field("pivot", &UiFrame::pivot)
        .field("anchoredPosition", &UiFrame::anchoredPosition)
        .field("sizeDelta", &UiFrame::sizeDelta)
        .state("rect", [](const UiFrame& r) {
            // In screen pixels from the top-left, unlike the fields above, which use canvas units.
            const UiRect& s = r.screen_;
            return Json::array({s.x, s.y, s.width, s.height});
        });
}

}  // namespace quorvel
