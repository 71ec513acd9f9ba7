#include "app/WindowRunner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Startup.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/devtools/DevOverlay.h"
#include "platform/gfx/gl/Bitmap.h"
#include "platform/scene/SceneManager.h"
#include "platform/gfx/gl/GlWindow.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/WindowRendering.h"
#include "platform/input/Input.h"
#include "platform/media/mixer/AudioDevice.h"
#include "platform/media/mixer/MixerSystem.h"

namespace quorvel {
namespace {

// Frames per second without vsync when the display does not tell its refresh rate.
constexpr int kFallbackFps = 60;

// The world outlives the window, the GL context and the sound device: what its
// systems hold of each is let go by a guard declared right after that thing is
// set up, so teardown runs in the reverse order of set-up (the mixer lets go
// of its voices while the device is still open, the renderer of its GL
// objects while the context still exists).
template <class System>
struct ShutdownGuard {
    System* system = nullptr;
    ShutdownGuard() = default;
    ShutdownGuard(const ShutdownGuard&) = delete;
    ShutdownGuard& operator=(const ShutdownGuard&) = delete;
    ~ShutdownGuard() {
        if (system) system->shutdown();
    }
};

}  // namespace

namespace {
// QUORVEL_WINDOW_SIZE=WxH opens the window at that size (e.g. 720x1280 for a phone-shaped
// portrait window); anything else keeps the default with one warning line.
GlWindow::Settings windowSettings(const Options& options) {
    GlWindow::Settings settings;
    // A fixed rate asked for on the command line replaces the display's.
    settings.vsync = !options.fps;
    const char* size = std::getenv("QUORVEL_WINDOW_SIZE");
    if (!size || !*size) return settings;
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(size, "%dx%d%c", &w, &h, &tail) == 2 && w >= 160 && h >= 160 && w <= 7680 && h <= 7680) {
        settings.width = w;
        settings.height = h;
    } else {
        logWarning("window: QUORVEL_WINDOW_SIZE '", size, "' is not WxH (160..7680 each); using ",
                   settings.width, "x", settings.height);
    }
    return settings;
}
}  // namespace

WindowRun runWindow(const Options& options, World& world) {
    GlWindow window;
    const GlWindow::OpenResult opened = window.open(windowSettings(options));
    if (opened.status == GlWindow::OpenStatus::NoDisplay) {
        logWarning("window: ", opened.message, "; playing the headless demo instead");
        return {WindowRun::Status::NoDisplay, 0};
    }
    // Real time: frames go on while a scene parses on the worker thread.
    SceneManager::of(world).setWaitForParse(false);
    if (opened.status == GlWindow::OpenStatus::NoGl) {
        logError("window: ", opened.message);
        return {WindowRun::Status::Failed, 1};
    }
    ShutdownGuard<RenderSystem> renderGuard;
    std::string error;
    renderGuard.system = installWindowRendering(world, error);
    if (!renderGuard.system) {
        logError(error);
        return {WindowRun::Status::Failed, 1};
    }
    // Sound is optional: without a device the mixer plays nothing (one line says so).
    AudioDevice audio;
    audio.open();
    ShutdownGuard<MixerSystem> mixerGuard;
    mixerGuard.system = &world.addSystem(std::make_unique<MixerSystem>(audio));
    Device::of(world).setGraphics(window.rendererName(), window.graphicsMemoryMB());

    // Paced by the swap (vsync), or here: at --fps, else at the display's rate (a virtual
    // display has no vsync and the loop would spin).
    const int pace = options.fps ? *options.fps : window.vsync() ? 0 : (window.refreshRate() ? window.refreshRate() : kFallbackFps);
    const double minFrameSeconds = pace > 0 ? 1.0 / pace : 0.0;
    DevOverlay overlay;
    if (overlay.open(window, world)) overlay.setShown(options.overlay);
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
        setWindowSize(world, window.width(), window.height());
        world.frame(real);  // World caps the step at 1/3 s
        overlay.draw(world, renderGuard.system,
                     static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency);
        quitOnBackAtLaunch(world);
        if (options.atFrame && world.time().frame == *options.atFrame && !options.screenshotPath.empty()) {
            std::string why;
            if (!writePng(options.screenshotPath, window.width(), window.height(), window.readPixels(), why)) {
                logError("screenshot: ", why);
                return {WindowRun::Status::Ran, 1};
            }
            return {WindowRun::Status::Ran, 0};
        }
        window.swap();
        if (world.quitRequested()) break;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < minFrameSeconds) SDL_Delay(static_cast<Uint32>((minFrameSeconds - spent) * 1000));
    }
    if (options.atFrame && !options.screenshotPath.empty()) {
        // The run ended before that frame: saying nothing would pass for success.
        logError("screenshot: the run ended at frame ", world.time().frame, " before frame ", *options.atFrame);
        return {WindowRun::Status::Ran, 1};
    }
    return {WindowRun::Status::Ran, world.quitRequested() ? world.exitCode() : 0};
}

}  // namespace quorvel
