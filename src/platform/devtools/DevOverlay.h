#pragma once
// The developer overlay of the window build (F3, or --overlay from the start): the
// frame time graph with each frame step's share, draw calls, triangles, physics
// bodies and crowd agents, and debug lines over the scene for colliders, triggers,
// the navigation mesh and agents' paths. Drawn with Dear ImGui after the frame,
// before the swap; while hidden it costs nothing but the F3 check, and headless
// runs never make one.
#include <memory>

#include "platform/devtools/DebugLines.h"
#include "platform/devtools/FrameHistory.h"

union SDL_Event;

namespace quorvel {

class GlWindow;
class RenderSystem;
class World;

class DevOverlay {
public:
    DevOverlay();
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // Starts ImGui on the window (its GL context current) and takes its events first;
    // false with one error line when that fails.
    bool open(GlWindow& window, World& world);
    void setShown(bool shown);
    bool shown() const { return shown_; }

    // After the world's frame that took `frameSeconds`, before the swap.
    void draw(World& world, const RenderSystem* render, double frameSeconds);

private:
    bool handleEvent(const SDL_Event& e);
    void panel(World& world, const RenderSystem* render);
    void lines(World& world);

    GlWindow* window_ = nullptr;
    World* world_ = nullptr;
    bool started_ = false;
    bool shown_ = false;
    FrameHistory history_;
    DebugLayers layers_;
};

}  // namespace quorvel
