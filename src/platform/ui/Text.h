#pragma once
// A UI text: content, size, colour, alignment inside its rectangle.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <>
struct EnumTraits<TextAlign> {
    static constexpr std::array entries{
        std::pair{TextAlign::UpperLeft, "UpperLeft"},   std::pair{TextAlign::UpperCenter, "UpperCenter"},
        std::pair{TextAlign::UpperRight, "UpperRight"}, std::pair{TextAlign::MiddleLeft, "MiddleLeft"},
        std::pair{TextAlign::MiddleCenter, "MiddleCenter"}, std::pair{TextAlign::MiddleRight, "MiddleRight"},
        std::pair{TextAlign::LowerLeft, "LowerLeft"},   std::pair{TextAlign::LowerCenter, "LowerCenter"},
        std::pair{TextAlign::LowerRight, "LowerRight"}};
};

class Text : public Component {
    QUORVEL_COMPONENT(Text, Component)
public:
    // Scene data sets fontSize within 1..kMaxFontSize (each size is a glyph atlas).
    static constexpr int kMaxFontSize = 512;
    std::string text;
    int fontSize = 14;
    Colour colour{0.2f, 0.2f, 0.2f, 1};
    TextAlign alignment = TextAlign::UpperLeft;
    std::string font = "DejaVuSans";
    bool raycastTarget = true;  // blocks presses on what lies below
};

}  // namespace quorvel
