/*
 * Registers the text's scene fields, giving the font size a range, and adds a scene check on that
 * size.
 */
#include "platform/ui/Text.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Text)

void Text::describe(TypeBuilder<Text>& type) {
    type.field("text", &Text::text)
        .field("fontSize", &Text::fontSize, FieldRange{1, kMaxFontSize})
        .field("colour", &Text::colour)
        .field("alignment", &Text::alignment)
        .field("font", &Text::font)
        .field("raycastTarget", &Text::raycastTarget)
        .check([](const Text& t, CheckContext& ctx) {
            // fontSize is a public member that code can set directly, without going through the
            // field's range.
            if (t.fontSize <= 0) ctx.error("Text.fontSize must be above 0");
        });
}

}  // namespace quorvel
