/*
 * Draws a fixed set of characters from one font into a grid texture and answers layout questions
 * about them. build() renders each glyph into its own square cell on the CPU, adds one solid cell,
 * then uploads the whole sheet once. glyph() and width() afterwards use only the stored metrics,
 * without the font or GL. build() and the destructor need a current GL context.
 */
#include "platform/gfx/gl/GlyphAtlas.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace quorvel {

// `i` must be below the size on entry. Every call consumes at least one byte, so loops over
// malformed text still end. The bytes C3 A9 give 3 from the lead byte, then (3 << 6) | 0x29 =
// 0xE9.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // Stray continuation bytes (0x80 to 0xBF) and lead bytes from 0xF8 up end here.
    if (extra < 0) return U'?';
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a fresh
        // start and no valid character after a cut one is lost.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'?';
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlyphAtlas::build(const std::string& fontPath, int pixelSize, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) return error = std::string("text: ") + TTF_GetError(), false;
    pixelSize = std::clamp(pixelSize, 4, 256);
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!font) return error = fontPath + ": cannot open the font (" + TTF_GetError() + ")", false;
    pixelSize_ = pixelSize;
    lineHeight_ = static_cast<float>(TTF_FontLineSkip(font));
    const int ascent = TTF_FontAscent(font);

    // Printable ASCII and Latin-1, plus a few signs the game writes.
    std::vector<char32_t> codes;
    for (char32_t c = 32; c < 127; ++c) codes.push_back(c);
    for (char32_t c = 160; c < 256; ++c) codes.push_back(c);
    for (char32_t c : {U'\u2013', U'\u2014', U'\u2019', U'\u2026', U'\u20ac'}) codes.push_back(c);

    // Cells are squares based on the font's height; a glyph wider than that is cut at the cell's
    // edge.
    const int cell = TTF_FontHeight(font) + 2;
    const int columns = 16;
    // There are 95 + 96 + 5 = 196 codes; with the solid cell that makes 197, which rounds up to 13
    // rows of 16.
    const int rows = static_cast<int>((codes.size() + 1 + columns - 1) / columns);  // + the solid cell
    const int atlasW = columns * cell, atlasH = rows * cell;
    std::vector<unsigned char> coverage(static_cast<std::size_t>(atlasW) * static_cast<std::size_t>(atlasH), 0);
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const char32_t c = codes[k];
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // A glyph skipped here gets no entry, so glyph() answers with the '?' fallback for it.
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        Glyph g;
        g.advance = static_cast<float>(advance);
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), white);
        if (rendered) {
            // RGBA32 fixes the byte order in memory on any machine, so alpha is always the fourth
            // byte of a pixel.
            SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(rendered);
            if (s) {
                // Code 35 in the list goes to column 3, row 2.
                const int cx = static_cast<int>(k % columns) * cell, cy = static_cast<int>(k / columns) * cell;
                const int w = std::min(s->w, cell), h = std::min(s->h, cell);
                const auto* px = static_cast<const unsigned char*>(s->pixels);
                // The text is white, so its alpha alone is the coverage. Source rows are stepped
                // by pitch because SDL may pad them.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        coverage[static_cast<std::size_t>(cy + y) * static_cast<std::size_t>(atlasW) +
                                 static_cast<std::size_t>(cx + x)] = px[y * s->pitch + x * 4 + 3];
                // The rendered surface spans the whole line: its top is the font's top line.
                g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
                g.offset = Vec2(0, 0);
                g.uv = Vec4(static_cast<float>(cx) / static_cast<float>(atlasW),
                            static_cast<float>(cy) / static_cast<float>(atlasH),
                            static_cast<float>(cx + w) / static_cast<float>(atlasW),
                            static_cast<float>(cy + h) / static_cast<float>(atlasH));
                SDL_FreeSurface(s);
            }
        }
        // Stored even when rendering failed: the glyph then has no size but still moves the pen by
        // its advance.
        glyphs_[c] = g;
    }
    (void)ascent;
    {
        const std::size_t k = codes.size();
        const int cx = static_cast<int>(k % columns) * cell, cy = static_cast<int>(k / columns) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                coverage[static_cast<std::size_t>(cy + y) * static_cast<std::size_t>(atlasW) +
                         static_cast<std::size_t>(cx + x)] = 255;
        // The middle of the cell, away from filtered edges.
        const float u = (static_cast<float>(cx) + static_cast<float>(cell) * 0.5f) / static_cast<float>(atlasW);
        const float v = (static_cast<float>(cy) + static_cast<float>(cell) * 0.5f) / static_cast<float>(atlasH);
        // Both corners are the same point, so a rectangle of any size samples full coverage
        // throughout.
        solid_ = {u, v, u, v};
    }
    TTF_CloseFont(font);
    // A copy, so it does not depend on the map. If the font has no '?', it stays a glyph without
    // size or advance.
    if (auto it = glyphs_.find(U'?'); it != glyphs_.end()) missing_ = it->second;

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are one byte per pixel and their width need not be a multiple of 4, the row alignment
    // GL assumes by default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW, atlasH, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it != glyphs_.end() ? it->second : missing_;
}

// Adds up advances without kerning. A line break is not special: it is outside the atlas and
// counts as the fallback glyph.
float GlyphAtlas::width(std::string_view utf8) const {
    float w = 0;
    for (std::size_t i = 0; i < utf8.size();) w += glyph(nextCodePoint(utf8, i)).advance;
    return w;
}

}  // namespace quorvel
