#pragma once
// Glyphs of one font at one pixel size, rendered once by SDL2_ttf into a
// single coverage texture, with the metrics to lay text out.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Math.h"

namespace quorvel {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphAtlas {
public:
    struct Glyph {
        Vec2 size{0};     // pixels
        Vec2 offset{0};   // from the pen position on the top line to the glyph's top-left
        float advance = 0;
        Vec4 uv{0};       // u0, v0, u1, v1
    };

    ~GlyphAtlas();
    // False with `error` set when the font is missing or unreadable.
    bool build(const std::string& fontPath, int pixelSize, std::string& error);
    unsigned texture() const { return texture_; }
    int pixelSize() const { return pixelSize_; }
    float lineHeight() const { return lineHeight_; }
    // The glyph for a code point ('?' for one the atlas lacks).
    const Glyph& glyph(char32_t c) const;
    float width(std::string_view utf8) const;
    // A fully covered spot of the atlas: plain rectangles drawn from it join the text's draw call.
    Vec4 solidUv() const { return solid_; }

private:
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_;
    unsigned texture_ = 0;
    int pixelSize_ = 0;
    float lineHeight_ = 0;
    Vec4 solid_{0};
};

// Next code point of UTF-8 text at `i` (advances it); malformed bytes read as '?'.
char32_t nextCodePoint(std::string_view text, std::size_t& i);

}  // namespace quorvel
