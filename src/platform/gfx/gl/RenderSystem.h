#pragma once
// Step 9 of the frame in a window: gathers what the world shows into a
// RenderList, draws it with the GL renderer, then the UI on top. Gatherers
// (scene components, UI, service overlays) register themselves, so this file
// knows none of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/gl/GlRenderer.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

class UiPainter;

// Where the built-in shaders live: <assets>/shaders.
std::string builtinShaderDir();

class RenderSystem final : public WorldSystem {
public:
    using SceneGatherer = std::function<void(World&, RenderList&)>;
    using UiGatherer = std::function<void(World&, UiPainter&)>;

    RenderSystem();
    ~RenderSystem() override;

    // Needs the window's GL context current; false with `error` set.
    bool init(std::string& error);
    // Frees every GL object (before the context goes); render() does nothing after.
    void shutdown();
    void setTargetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int width() const { return width_; }
    int height() const { return height_; }

    void addSceneGatherer(SceneGatherer g) { scene_.push_back(std::move(g)); }
    // Drawn in the order added, after the 3D scene.
    void addUiGatherer(UiGatherer g) { ui_.push_back(std::move(g)); }

    GlRenderer& renderer() { return *renderer_; }
    UiPainter& painter() { return *painter_; }
    const RenderStats& lastStats() const { return stats_; }
    int lastUiDrawCalls() const { return uiDrawCalls_; }
    const RenderList& lastList() const { return list_; }

    void render(World& world) override;

private:
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiPainter> painter_;
    RenderList list_;
    std::vector<SceneGatherer> scene_;
    std::vector<UiGatherer> ui_;
    RenderStats stats_;
    int uiDrawCalls_ = 0;
    int width_ = 0, height_ = 0;
    bool ready_ = false;
};

}  // namespace quorvel
