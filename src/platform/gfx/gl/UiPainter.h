#pragma once
// Draws the UI over the 3D scene: coloured and textured quads and text, in
// screen pixels with the origin top-left. Quads are gathered and drawn in as
// few calls as their textures allow, in the order painted.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/gl/GlShader.h"
#include "platform/gfx/gl/GlyphAtlas.h"
#include "platform/gfx/gl/GlResources.h"

namespace quorvel {

struct PaintRect {
    Vec2 min{0};  // top-left, pixels
    Vec2 max{0};
    bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

enum class PaintAlign { Left, Centre, Right };

class UiPainter {
public:
    UiPainter();
    ~UiPainter();

    bool init(const std::string& shaderDir, std::string& error);
    void setFontPath(std::string path) { fontPath_ = std::move(path); }

    void begin(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    void rect(const PaintRect& r, const Colour& colour);
    // uv: u0, v0, u1, v1 with v0 at the image's top.
    void image(const PaintRect& r, const std::string& path, const Colour& colour, Vec4 uv = {0, 0, 1, 1});
    void texture(const PaintRect& r, unsigned texture, const Colour& colour, Vec4 uv = {0, 0, 1, 1});
    // A sprite in nine parts: `border` sprite pixels at each edge drawn `border * scale` pixels
    // wide (shrunk to fit small rectangles), edges and middle stretched.
    void sliced(const PaintRect& r, const std::string& path, const Colour& colour, float border, float scale);
    // A ring (scope outline, stick base) made of quads.
    void ring(Vec2 centre, float radius, float thickness, const Colour& colour, int segments = 48);
    // Text inside `box`, vertically centred, clipped to nothing (it may overflow).
    void text(const PaintRect& box, std::string_view utf8, float pixelSize, const Colour& colour,
              PaintAlign align = PaintAlign::Centre);
    float textWidth(std::string_view utf8, float pixelSize);
    // Draws everything painted since begin; returns the number of draw calls.
    int end();

private:
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        Vec4 colour;
    };
    struct Run {
        unsigned texture;
        bool alphaOnly;
        std::size_t first, count;  // vertices
        const GlyphAtlas* atlas;   // set for text runs
    };
    void quad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, Vec4 uv, const Colour& colour,
              unsigned texture, bool alphaOnly);
    GlyphAtlas* atlas(float pixelSize);
    unsigned imageTexture(const std::string& path);

    GlShader shader_;
    GlTextureCache textures_;
    struct LoadedImage {
        unsigned id;
        int width, height;
    };
    const LoadedImage& cachedImage(const std::string& path);
    std::map<std::string, LoadedImage> images_;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;  // null: the font failed once
    std::string fontPath_ = kDefaultFontPath;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    unsigned vao_ = 0, vbo_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace quorvel
