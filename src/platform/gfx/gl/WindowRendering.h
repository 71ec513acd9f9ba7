#pragma once
// Sets a world up to be drawn in a window: the render system with the scene,
// UI and service-overlay gatherers, and the overlay input. Needs a current GL context.
#include <string>

#include "platform/core/World.h"

namespace quorvel {

class RenderSystem;

// Null (with `error` set) when the built-in shaders are not usable.
RenderSystem* installWindowRendering(World& world, std::string& error);
// The drawable size this frame: the render target, the device's screen, cameras and overlay presses.
// A size of 0 (a minimised window) keeps the last layout and draws nothing.
void setWindowSize(World& world, int width, int height);

}  // namespace quorvel
