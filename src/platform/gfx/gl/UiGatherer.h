#pragma once
// Paints the world's UI after the 3D scene: every canvas in the order the UI
// system laid it out (images, texts, sliders, buttons with a pressed look),
// the on-screen touch controls, then scope overlays.
#include "platform/core/World.h"

namespace quorvel {

class UiPainter;

void paintUi(World& world, UiPainter& painter);

}  // namespace quorvel
