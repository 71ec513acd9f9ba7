/*
 * Paints the visible banners and the stack of service overlays, and turns a press into a choice on
 * the topmost overlay. Painting and input both take their rectangles from layoutOverlay(), so a
 * press matches what is seen as long as both use the same screen size. Items are painted first to
 * last, which puts the last one on top, and that is the one the input step asks.
 */
#include "platform/gfx/gl/ServiceOverlays.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/services/BannerNetwork.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {
// Any other kind covers the whole screen, so a new kind of dialog panel has to be named here.
bool fullScreen(const OverlayItem& item) { return item.kind != "share" && item.kind != "achievements"; }
}  // namespace

OverlayLayout layoutOverlay(const OverlayItem& item, Vec2 screen) {
    OverlayLayout l;
    const float u = screen.y / 720.f;  // laid out for 720 pixels high, scaled
    if (fullScreen(item)) {
        l.panel = {{0, 0}, screen};
    } else {
        // On a 1280x720 screen this gives 640x420, from (320, 150) to (960, 570). The 0.9 limits
        // keep a margin on small or narrow screens.
        const Vec2 size(std::min(screen.x * 0.9f, 640 * u), std::min(screen.y * 0.9f, 420 * u));
        l.panel = {(screen - size) * 0.5f, (screen + size) * 0.5f};
    }
    const float pad = 24 * u;
    l.title = {{l.panel.min.x + pad, l.panel.min.y + pad}, {l.panel.max.x - pad, l.panel.min.y + pad + 48 * u}};
    // Ends 72 units above the bottom padding; the choices are 56 high, which leaves 16 between
    // them.
    l.detail = {{l.title.min.x, l.title.max.y + pad}, {l.title.max.x, l.panel.max.y - pad - 72 * u}};
    // At least 1, so an item without choices does not divide by zero below.
    const auto n = static_cast<float>(std::max<std::size_t>(item.choices.size(), 1));
    const float gap = 16 * u;
    // In a 640-wide panel at scale 1, two choices get the full 220, while three shrink to (640 -
    // 48 - 32) / 3, about 187, to fit between the paddings.
    const float w = std::min(220 * u, (l.panel.max.x - l.panel.min.x - 2 * pad - (n - 1) * gap) / n);
    const float total = w * n + gap * (n - 1);
    float x = (l.panel.min.x + l.panel.max.x - total) * 0.5f;
    for (std::size_t i = 0; i < item.choices.size(); ++i, x += w + gap)
        l.choices.push_back({{x, l.panel.max.y - pad - 56 * u}, {x + w, l.panel.max.y - pad}});
    return l;
}

void paintServiceOverlays(World& world, UiPainter& p) {
    Services* services = world.findSystem<Services>();
    if (!services) return;
    const Vec2 screen(static_cast<float>(p.width()), static_cast<float>(p.height()));
    const float u = screen.y / 720.f;
    for (const auto& b : services->banners().banners()) {
        if (!b.visible) continue;
        const ScreenRect r = bannerRect(b.size, b.position, p.width(), p.height());
        const PaintRect box{{static_cast<float>(r.x), static_cast<float>(r.y)},
                            {static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)}};
        p.rect(box, {0.1f, 0.1f, 0.12f, 0.95f});
        p.text(box, "Ad \u2013 " + b.adUnitId, static_cast<float>(r.h) * 0.35f, {1, 0.85f, 0.3f, 1});
    }
    for (const OverlayItem& item : services->overlays().items()) {
        const OverlayLayout l = layoutOverlay(item, screen);
        // Painted before each dialog's own panel, so it dims the banners and any overlay lower in
        // the stack.
        if (!fullScreen(item)) p.rect({{0, 0}, screen}, {0, 0, 0, 0.5f});
        p.rect(l.panel, fullScreen(item) ? Colour{0.08f, 0.1f, 0.16f, 1} : Colour{0.95f, 0.95f, 0.95f, 1});
        const Colour ink = fullScreen(item) ? Colour{1, 1, 1, 1} : Colour{0.1f, 0.1f, 0.1f, 1};
        p.text(l.title, item.title, 36 * u, ink);
        p.text(l.detail, item.detail, 22 * u, ink);
        for (std::size_t i = 0; i < l.choices.size(); ++i) {
            p.rect(l.choices[i], {0.2f, 0.5f, 0.95f, 1});
            p.text(l.choices[i], item.choices[i], 24 * u, {1, 1, 1, 1});
        }
    }
}

void ServiceOverlayInput::input(World& world) {
    Services* services = world.findSystem<Services>();
    Input* in = world.findSystem<Input>();
    if (!services || !in || services->overlays().items().empty() || !in->pointerWentDown()) return;
    // Copied: choosing may close the item and change the stack.
    const OverlayItem top = services->overlays().items().back();
    // Taken before the hit test, so a press that misses every choice is used up as well.
    in->consumePointerPress();
    const OverlayLayout l = layoutOverlay(top, screen_);
    for (std::size_t i = 0; i < l.choices.size(); ++i)
        if (l.choices[i].contains(in->pointerPosition())) {
            services->overlays().choose(top.id, top.choices[i]);
            return;
        }
}

}  // namespace quorvel
