/*
 * Wires the render system and its gatherers into a world, then passes each new window size on to
 * the parts that depend on it.
 */
#include "platform/gfx/gl/WindowRendering.h"

#include <memory>

#include "platform/core/Device.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/gfx/gl/ServiceOverlays.h"
#include "platform/gfx/gl/UiGatherer.h"

namespace quorvel {

RenderSystem* installWindowRendering(World& world, std::string& error) {
    auto& render = world.addSystem(std::make_unique<RenderSystem>());
    if (!render.init(error)) {
        // The system itself stays in the world after this, without any gatherers.
        render.shutdown();  // what was made goes while the context exists
        return nullptr;
    }
    render.addSceneGatherer(gatherScene);
    render.addUiGatherer(paintUi);
    render.addUiGatherer(paintServiceOverlays);
    world.addSystem(std::make_unique<ServiceOverlayInput>());
    return &render;
}

void setWindowSize(World& world, int width, int height) {
    if (auto* render = world.findSystem<RenderSystem>()) render->setTargetSize(width, height);
    // The render target has heard of the zero size by now; the device, cameras and overlays keep
    // their last values.
    if (width <= 0 || height <= 0) return;
    Device::of(world).setScreenSize(width, height);
    Camera::setScreenSize(width, height);
    if (auto* overlays = world.findSystem<ServiceOverlayInput>())
        overlays->setScreen(Vec2(static_cast<float>(width), static_cast<float>(height)));
}

}  // namespace quorvel
