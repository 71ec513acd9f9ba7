#pragma once
// The services on screen: banner strips at their positions, and the overlay
// stack (full-screen ads, the share chooser, achievements) with one control
// per choice. While an overlay is up it takes every press.
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/gl/UiPainter.h"

namespace quorvel {

struct OverlayItem;

// Where an overlay's panel and its choice controls lie on a screen of this size.
struct OverlayLayout {
    PaintRect panel;
    PaintRect title;
    PaintRect detail;
    std::vector<PaintRect> choices;
};
OverlayLayout layoutOverlay(const OverlayItem& item, Vec2 screen);

void paintServiceOverlays(World& world, UiPainter& painter);

// Step 1, after the input layer: a press lands on the topmost overlay's choices.
class ServiceOverlayInput final : public WorldSystem {
public:
    void setScreen(Vec2 screen) { screen_ = screen; }
    void input(World& world) override;

private:
    Vec2 screen_{1280, 720};
};

}  // namespace quorvel
