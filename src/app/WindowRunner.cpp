#include "app/WindowRunner.h"

#include <SDL.h>

#include <memory>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gfx/gl/GlWindow.h"
#include "platform/gfx/gl/Bitmap.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/gfx/gl/ServiceOverlays.h"
#include "platform/gfx/gl/UiGatherer.h"
#include "platform/input/Input.h"
#include "platform/media/mixer/AudioDevice.h"
#include "platform/media/mixer/MixerSystem.h"

namespace quorvel {

WindowRun runWindow(const Options& options, World& world, void (*setup)(World&, RenderSystem&)) {
    GlWindow window;
    const GlWindow::OpenResult opened = window.open({});
    if (opened.status == GlWindow::OpenStatus::NoDisplay) {
        logWarning("window: ", opened.message, "; playing the headless demo instead");
        return {WindowRun::Status::NoDisplay, 0};
    }
    if (opened.status == GlWindow::OpenStatus::NoGl) {
        logError("window: ", opened.message);
        return {WindowRun::Status::Failed, 1};
    }
    auto& render = world.addSystem(std::make_unique<RenderSystem>());
    // GL objects must go while the context still exists; the world outlives the window.
    struct Shutdown {
        RenderSystem& r;
        ~Shutdown() { r.shutdown(); }
    } shutdown{render};
    std::string error;
    if (!render.init(error)) {
        logError(error);
        return {WindowRun::Status::Failed, 1};
    }
    render.addSceneGatherer(gatherScene);
    render.addUiGatherer(paintUi);
    render.addUiGatherer(paintServiceOverlays);
    auto& overlayInput = world.addSystem(std::make_unique<ServiceOverlayInput>());
    // Sound is optional: without a device the mixer plays nothing and says so once.
    AudioDevice audio;
    audio.open();
    auto& mixer = world.addSystem(std::make_unique<MixerSystem>(audio));
    struct MixerShutdown {
        MixerSystem& m;
        ~MixerShutdown() { m.shutdown(); }
    } mixerShutdown{mixer};
    Device& device = Device::of(world);
    device.setGraphics(window.rendererName(), 0);
    if (setup) setup(world, render);

    Input& input = Input::of(world);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t last = SDL_GetPerformanceCounter();
    const std::int64_t limit = options.frames.value_or(-1);
    for (std::int64_t n = 0; limit < 0 || n < limit; ++n) {
        if (!window.pumpEvents(input)) {
            world.requestQuit(0);
            break;
        }
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // The first frame counts one display interval, not the start-up time.
        const double real = n == 0 ? 1.0 / 60.0 : static_cast<double>(now - last) / frequency;
        last = now;
        render.setTargetSize(window.width(), window.height());
        if (window.width() > 0 && window.height() > 0) {  // a minimised window keeps the last layout
            device.setScreenSize(window.width(), window.height());
            Camera::setScreenSize(window.width(), window.height());
            overlayInput.setScreen(Vec2(static_cast<float>(window.width()), static_cast<float>(window.height())));
        }
        world.frame(real);  // World caps the step at 1/3 s
        if (options.atFrame && world.time().frame == *options.atFrame && !options.screenshotPath.empty()) {
            std::string why;
            if (!writePng(options.screenshotPath, window.width(), window.height(), window.readPixels(), why)) {
                logError("screenshot: ", why);
                return {WindowRun::Status::Ran, 1};
            }
            return {WindowRun::Status::Ran, 0};
        }
        window.swap();
        if (world.quitRequested()) return {WindowRun::Status::Ran, world.exitCode()};
    }
    return {WindowRun::Status::Ran, world.quitRequested() ? world.exitCode() : 0};
}

}  // namespace quorvel
