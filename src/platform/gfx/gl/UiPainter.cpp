/*
 * Collects quads in one vertex list and draws them together at the end of the frame. Painting
 * calls only append: a quad joins the last run when texture and mode match, or starts a new one.
 * end uploads the list once and draws run by run. Images and glyph atlases are cached for the
 * painter's life, which keeps the ids and pointers held in the runs valid. init comes first, with
 * a GL context current, then begin, painting and end for each frame.
 */
#include "platform/gfx/gl/UiPainter.h"

#include <epoxy/gl.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/gfx/gl/Bitmap.h"

namespace quorvel {
namespace {
void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }
}  // namespace

UiPainter::UiPainter() = default;

UiPainter::~UiPainter() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    // Entries that have no picture of their own share the white texture, which belongs to
    // textures_ and must not be deleted through them.
    for (auto& [path, img] : images_)
        if (img.id != textures_.white()) glDeleteTextures(1, &img.id);
}

bool UiPainter::init(const std::string& shaderDir, std::string& error) {
    if (!shader_.load(shaderDir, "Ui", error)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, colour)));
    glBindVertexArray(0);
    return true;
}

void UiPainter::begin(int width, int height) {
    width_ = width;
    height_ = height;
    // end returns early for a window without size and leaves the lists filled; clearing here keeps
    // those quads out of the next frame.
    vertices_.clear();
    runs_.clear();
}

void UiPainter::quad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, Vec4 uv, const Colour& colour,
                     unsigned texture, bool alphaOnly) {
    if (colour.a <= 0) return;
    // The mode counts as well as the texture, because end sets it per draw call. Two white
    // rectangles, an image and another white rectangle give three runs of 12, 6 and 6 vertices.
    if (runs_.empty() || runs_.back().texture != texture || runs_.back().alphaOnly != alphaOnly)
        runs_.push_back({texture, alphaOnly, vertices_.size(), 0, nullptr});
    // a top-left, b top-right, c bottom-right, d bottom-left.
    const Vertex va{a, {uv.x, uv.y}, colour}, vb{b, {uv.z, uv.y}, colour}, vc{c, {uv.z, uv.w}, colour},
        vd{d, {uv.x, uv.w}, colour};
    for (const Vertex& v : {va, vb, vc, va, vc, vd}) vertices_.push_back(v);
    runs_.back().count += 6;
}

// The source depends on what was painted just before, so text, rectangle, text in one font size
// needs one draw call instead of three.
void UiPainter::rect(const PaintRect& r, const Colour& colour) {
    // After text, a plain rectangle comes from the atlas's solid spot and joins the same call.
    if (!runs_.empty() && runs_.back().atlas) {
        const Vec4 uv = runs_.back().atlas->solidUv();
        quad(r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}, uv, colour, runs_.back().texture, true);
        return;
    }
    texture(r, textures_.white(), colour);
}

// Only the id is kept, so the caller's texture must live until end has drawn it.
void UiPainter::texture(const PaintRect& r, unsigned tex, const Colour& colour, Vec4 uv) {
    quad(r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}, uv, colour, tex, false);
}

// A failed load is stored like a good one, so each path is read and logged once. The returned
// reference stays valid as the map grows.
const UiPainter::LoadedImage& UiPainter::cachedImage(const std::string& path) {
    auto it = images_.find(path);
    if (it != images_.end()) return it->second;
    Bitmap img;
    std::string error;
    LoadedImage loaded{textures_.white(), 1, 1};
    if (path.empty()) {
    } else if (loadImage(path, img, error)) {
        loaded = {GlTextureCache::upload(img.width, img.height, img.rgba.data(), false), img.width, img.height};
    } else {
        logError("ui: ", error, "; drawn as a plain rectangle");
    }
    return images_.emplace(path, loaded).first->second;
}

unsigned UiPainter::imageTexture(const std::string& path) { return cachedImage(path).id; }

void UiPainter::sliced(const PaintRect& r, const std::string& path, const Colour& colour, float border, float scale) {
    const LoadedImage& img = cachedImage(path);
    if (border <= 0 || path.empty() || img.width < 2 || img.height < 2) return image(r, path, colour);
    const Vec2 size = r.max - r.min;
    // Corners keep their drawn size unless the rectangle is too small for two of them.
    const float drawn = std::min({border * scale, size.x * 0.5f, size.y * 0.5f});
    // The same border as a share of the texture: 10 of 40 sprite pixels is 0.25. On screen at
    // scale 2 that corner is 20 pixels, or 15 in a rectangle only 30 wide.
    const float u = std::min(border / static_cast<float>(img.width), 0.5f);
    const float v = std::min(border / static_cast<float>(img.height), 0.5f);
    const float xs[4] = {r.min.x, r.min.x + drawn, r.max.x - drawn, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + drawn, r.max.y - drawn, r.max.y};
    const float us[4] = {0, u, 1 - u, 1};
    const float vs[4] = {0, v, 1 - v, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            texture({{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}}, img.id, colour,
                    {us[col], vs[row], us[col + 1], vs[row + 1]});
        }
}

void UiPainter::image(const PaintRect& r, const std::string& path, const Colour& colour, Vec4 uv) {
    if (path.empty()) return rect(r, colour);
    texture(r, imageTexture(path), colour, uv);
}

void UiPainter::ring(Vec2 centre, float radius, float thickness, const Colour& colour, int segments) {
    const float inner = std::max(radius - thickness, 0.f);
    const bool onAtlas = !runs_.empty() && runs_.back().atlas;
    const unsigned tex = onAtlas ? runs_.back().texture : textures_.white();
    const Vec4 uv = onAtlas ? runs_.back().atlas->solidUv() : Vec4(0, 0, 1, 1);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        // This end angle is computed just as the next segment's start, so neighbours share their
        // corners exactly and no gap opens.
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        quad(centre + d0 * radius, centre + d1 * radius, centre + d1 * inner, centre + d0 * inner, uv, colour, tex,
             onAtlas);
    }
}

// Sizes are rounded to whole pixels within 4 to 256, so 17.6 and 18.2 share the atlas for 18. A
// failure is stored as null, which callers must expect. The font path has to be set before a size
// is first asked for, since a stored atlas is not built again.
GlyphAtlas* UiPainter::atlas(float pixelSize) {
    const int size = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
    auto it = atlases_.find(size);
    if (it != atlases_.end()) return it->second.get();
    auto a = std::make_unique<GlyphAtlas>();
    std::string error;
    if (!a->build(fontPath_, size, error)) {
        // One line per font and size, not one per frame.
        logError("ui: ", error, "; text not drawn");
        a.reset();
    }
    return atlases_.emplace(size, std::move(a)).first->second.get();
}

float UiPainter::textWidth(std::string_view utf8, float pixelSize) {
    GlyphAtlas* a = atlas(pixelSize);
    return a ? a->width(utf8) : 0.f;
}

void UiPainter::text(const PaintRect& box, std::string_view utf8, float pixelSize, const Colour& colour,
                     PaintAlign align) {
    GlyphAtlas* a = atlas(pixelSize);
    if (!a || utf8.empty()) return;
    // Lines split on '\n', the block centred vertically in the box.
    std::vector<std::string_view> lines;
    // The pieces point into the caller's text. An empty piece counts as a line, so a trailing line
    // break adds one and lifts the block by half a line.
    for (std::size_t start = 0;;) {
        const std::size_t nl = utf8.find('\n', start);
        lines.push_back(utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    const float lineH = a->lineHeight();
    float y = (box.min.y + box.max.y) * 0.5f - lineH * static_cast<float>(lines.size()) * 0.5f;
    for (std::string_view line : lines) {
        const float w = a->width(line);
        float x = align == PaintAlign::Left    ? box.min.x
                  : align == PaintAlign::Right ? box.max.x - w
                                              : (box.min.x + box.max.x - w) * 0.5f;
        x = std::round(x);
        // y itself keeps its fraction, so rounding errors do not add up from line to line.
        const float top = std::round(y);
        for (std::size_t i = 0; i < line.size();) {
            const GlyphAtlas::Glyph& g = a->glyph(nextCodePoint(line, i));
            if (g.size.x > 0) {
                const Vec2 p0(x + g.offset.x, top + g.offset.y);
                const Vec2 p1 = p0 + g.size;
                quad(p0, {p1.x, p0.y}, p1, {p0.x, p1.y}, g.uv, colour, a->texture(), true);
                // Set after quad, which may just have opened a new run; later rectangles and rings
                // look here for the solid spot.
                runs_.back().atlas = a;
            }
            x += g.advance;
        }
        y += lineH;
    }
}

int UiPainter::end() {
    if (vertices_.empty() || width_ <= 0 || height_ <= 0) return 0;
    // Paint order alone decides what covers what, so depth must not interfere. Depth test and
    // culling are still off on return, and the viewport stays changed; a later pass that needs
    // them must set them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width_, height_);
    shader_.use();
    shader_.set("uScreen", Vec2(static_cast<float>(width_), static_cast<float>(height_)));
    shader_.set("uTex", 0);
    glBindVertexArray(vao_);
    // The vertex array does not store this binding, and glBufferData writes to whatever buffer is
    // bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        shader_.set("uAlphaOnly", r.alphaOnly ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    vertices_.clear();
    runs_.clear();
    return calls;
}

}  // namespace quorvel
