#include "platform/gfx/gl/UiGatherer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/ScopeOverlay.h"
#include "platform/gfx/gl/UiPainter.h"
#include "platform/input/Input.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchStick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace quorvel {
namespace {

constexpr float kPressedShade = 0.7f;  // a held button's image is drawn this much darker
const Colour kButtonFace{0.92f, 0.92f, 0.92f, 1};

PaintRect toPaint(const UiRect& r) { return {{r.x, r.y}, {r.x + r.width, r.y + r.height}}; }

PaintAlign horizontal(TextAlign a) {
    switch (a) {
        case TextAlign::UpperLeft:
        case TextAlign::MiddleLeft:
        case TextAlign::LowerLeft: return PaintAlign::Left;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight: return PaintAlign::Right;
        default: return PaintAlign::Centre;
    }
}

// Texts are centred vertically by the painter; upper and lower ones move to their edge.
PaintRect verticalBox(const PaintRect& r, TextAlign a, float lineHeight) {
    // The result is one line high at the chosen edge, so centring a single line in it puts the
    // text there: with a box from y 100 to 200 and a line height of 24, upper gives 100 to 124 and
    // lower 176 to 200. Middle alignments keep the whole box.
    PaintRect box = r;
    const bool upper = a == TextAlign::UpperLeft || a == TextAlign::UpperCenter || a == TextAlign::UpperRight;
    const bool lower = a == TextAlign::LowerLeft || a == TextAlign::LowerCenter || a == TextAlign::LowerRight;
    if (upper) box.max.y = box.min.y + lineHeight;
    if (lower) box.min.y = box.max.y - lineHeight;
    return box;
}

Colour shade(Colour c, bool pressed) {
    if (pressed) c = Colour(Vec3(c) * kPressedShade, c.a);
    return c;
}

void paintSlider(UiPainter& p, const PaintRect& r, const Slider& s, float scale) {
    const float h = r.max.y - r.min.y;
    const float midY = (r.min.y + r.max.y) * 0.5f;
    const float track = std::max(4.f * scale, h * 0.25f);
    const PaintRect bar{{r.min.x, midY - track * 0.5f}, {r.max.x, midY + track * 0.5f}};
    p.rect(bar, {0.2f, 0.24f, 0.3f, 0.95f});
    // Clamped so the fill and the knob's centre cannot leave the bar. On a bar from x 100 to 300 a
    // value of 0.25 puts x at 150: the fill runs from 100 to 150 and the knob is centred on 150.
    const float t = std::clamp(s.normalizedValue(), 0.f, 1.f);
    const float x = r.min.x + (r.max.x - r.min.x) * t;
    p.rect({bar.min, {x, bar.max.y}}, {0.95f, 0.62f, 0.12f, 1});
    const float knob = std::max(h * 0.5f, 6.f * scale);
    p.rect({{x - knob * 0.5f, midY - knob}, {x + knob * 0.5f, midY + knob}}, {0.95f, 0.95f, 0.95f, 1});
}

// One reticle line from `a` to `b` (axis-aligned), `w` wide, with an edge of `edge` pixels each side.
void reticleLine(UiPainter& painter, Vec2 a, Vec2 b, float w, float edge, const ScopeOverlay& s) {
    // The line counts as vertical when both x are exactly equal, which holds for paintScope's arms
    // because the unused axis of each direction adds zero. Width and edge grow only across the
    // line, so thin lines and posts meet end to end.
    const Vec2 half = a.x == b.x ? Vec2(w * 0.5f, 0) : Vec2(0, w * 0.5f);
    const Vec2 grow = a.x == b.x ? Vec2(edge, 0) : Vec2(0, edge);
    const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    painter.rect({lo - half - grow, hi + half + grow}, s.crosshairEdgeColour);
    painter.rect({lo - half, hi + half}, s.crosshairColour);
}

// The lens: black outside a centred circle, a light vignette inside its rim, and a reticle
// of thin lines (thicker posts towards the rim) with a contrasting edge.
void paintScope(UiPainter& painter, const ScopeOverlay& s) {
    const Vec2 screen(static_cast<float>(painter.width()), static_cast<float>(painter.height()));
    const Vec2 c = screen * 0.5f;
    const float shortSide = std::min(screen.x, screen.y);
    const float radius = std::clamp(s.radius, 0.01f, 1.f) * shortSide;
    // The whole diagonal, twice the distance from the centre to a corner, so the ring covers the
    // corners even though it is built from straight segments.
    const float outer = glm::length(screen);
    const float px = shortSide / 720.f;
    painter.ring(c, outer, outer - radius, s.colour, 128);
    // The vignette: rings over the outer third of the lens, darker towards the rim.
    constexpr int kVignetteRings = 10;
    const float band = radius * 0.34f;
    for (int i = 0; i < kVignetteRings; ++i) {
        const float t = static_cast<float>(i + 1) / kVignetteRings;
        // Neighbouring rings overlap by a single pixel to hide seams, so this alpha is nearly what
        // is seen. With vignette 1 it is 0.25 * t * t: 0.0025 on the innermost ring, 0.25 at the
        // rim.
        const float a = std::clamp(s.vignette, 0.f, 1.f) * t * t / kVignetteRings * 2.5f;
        painter.ring(c, radius - band * (1 - t) + 1, band / kVignetteRings + 1, Colour(Vec3(s.colour), a), 96);
    }
    painter.ring(c, radius + 1, std::max(2.f, 3 * px), Colour(0.12f, 0.12f, 0.12f, 1), 128);  // the tube's edge
    const float w = std::max(1.f, std::round(s.crosshairWidth * px));
    const float edge = std::max(1.f, std::round(px));
    const float post = radius * 0.55f;  // from here out the lines thicken into posts
    const float gap = std::max(3.f, 4 * px);  // a clear point at the centre
    for (const Vec2 dir : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)}) {
        reticleLine(painter, c + dir * gap, c + dir * post, w, edge, s);
        reticleLine(painter, c + dir * post, c + dir * radius, w * 3, edge, s);
    }
    const float dot = std::max(1.f, std::round(w * 0.5f));
    painter.rect({c - Vec2(dot + edge), c + Vec2(dot + edge)}, s.crosshairEdgeColour);
    painter.rect({c - Vec2(dot), c + Vec2(dot)}, s.crosshairColour);
}

}  // namespace

void paintUi(World& world, UiPainter& painter) {
    Input& input = Input::of(world);
    const UiSystem* ui = world.findSystem<UiSystem>();
    // The button under a held pointer is drawn pressed.
    const Button* held = nullptr;
    if (ui && input.pointerHeld()) held = ui->hitTest(input.pointerPosition()).button;

    std::vector<UiFrame*> rects;
    for (UiFrame* r : world.findComponents<UiFrame>())
        if (r->isActiveAndEnabled() && r->drawOrder() >= 0 && r->canvas()) rects.push_back(r);
    std::sort(rects.begin(), rects.end(), [](auto* a, auto* b) { return a->drawOrder() < b->drawOrder(); });

    for (UiFrame* rt : rects) {
        SceneObject& o = rt->object();
        const PaintRect r = toPaint(rt->screenRect());
        const float scale = rt->canvas()->scaleFactor();
        const Button* button = o.getComponentInParent<Button>();
        const bool pressed = button && button == held && button->canPress();
        const Button* own = o.getComponent<Button>();
        const auto* image = o.getComponent<Image>();
        if (image && image->isActiveAndEnabled()) {
            // A held button with a pressed sprite shows it; without one its image is darkened.
            const bool swap = pressed && own == button && own && own->pressedSprite;
            const std::string path = swap ? own->pressedSprite->path
                                          : image->sprite ? image->sprite->path : std::string();
            Colour c = swap ? image->colour : shade(image->colour, pressed);
            if (image->type == ImageType::Filled) {
                const float f = image->fillAmount();
                painter.image({r.min, {r.min.x + (r.max.x - r.min.x) * f, r.max.y}}, path, c, {0, 0, f, 1});
            } else if (image->border > 0) {
                painter.sliced(r, path, c, image->border, scale);
            } else {
                painter.image(r, path, c);
            }
        } else if (own && own->isActiveAndEnabled()) {
            painter.rect(r, shade(kButtonFace, pressed));  // a button without an image still shows
        }
        if (const auto* s = o.getComponent<Slider>(); s && s->isActiveAndEnabled()) paintSlider(painter, r, *s, scale);
        if (const auto* t = o.getComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
            const float px = static_cast<float>(t->fontSize) * scale;
            painter.text(verticalBox(r, t->alignment, px * 1.2f), t->text, px, t->colour, horizontal(t->alignment));
        }
        // In a canvas the scope takes its place in the drawing order: controls after it stay visible.
        if (const auto* scope = o.getComponent<ScopeOverlay>(); scope && scope->isActiveAndEnabled())
            paintScope(painter, *scope);
        if (const auto* stick = o.getComponent<TouchStick>(); stick && stick->isActiveAndEnabled()) {
            const Vec2 c = (r.min + r.max) * 0.5f;
            const float radius = std::min(r.max.x - r.min.x, r.max.y - r.min.y) * 0.5f;
            painter.ring(c, radius, std::max(2.f, radius * 0.06f), {1, 1, 1, 0.6f});
            const Vec2 knob = c + Vec2(stick->value().x, -stick->value().y) * radius;
            const float k = radius * 0.35f;
            painter.ring(knob, k, k, {1, 1, 1, 0.5f});  // a ring as thick as its radius is a disc
        }
        if (const auto* tb = o.getComponent<TouchButton>(); tb && tb->isActiveAndEnabled()) {
            const Vec2 c = (r.min + r.max) * 0.5f;
            const float radius = std::min(r.max.x - r.min.x, r.max.y - r.min.y) * 0.5f;
            painter.ring(c, radius, tb->held() ? radius : std::max(2.f, radius * 0.08f), {1, 1, 1, tb->held() ? 0.5f : 0.7f});
            painter.text(r, tb->shownLabel(), radius * 0.5f, {1, 1, 1, 0.9f});
        }
    }

    // Overlays outside any canvas go over everything.
    for (ScopeOverlay* s : world.findComponents<ScopeOverlay>()) {
        const UiFrame* rt = s->object().getComponent<UiFrame>();
        if (s->isActiveAndEnabled() && !(rt && rt->canvas())) paintScope(painter, *s);
    }
}

}  // namespace quorvel
