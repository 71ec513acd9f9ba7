/*
 * Opens an SDL window with a GL context, turns SDL events into key, pointer and touch input, and
 * reads back what was drawn. open() runs first, and the other calls that touch the window or GL
 * rely on its success. Each frame pumpEvents() drains the queue through the optional filter into
 * handle(), and swap() shows the result. The drawable size is shared state: refreshSize() updates
 * it after window events and full screen changes, and pointer scaling and readPixels() depend on
 * it.
 */
#include "platform/gfx/gl/GlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/gfx/gl/DriverMemory.h"
#include "platform/gfx/gl/SdlKeys.h"
#include "platform/input/Input.h"

namespace quorvel {

// Goes in reverse order of creation, since the context belongs to the window and both need the
// video subsystem. The checks let it clean up after an open() that stopped halfway.
GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A failed open() keeps what it had made so far for the destructor to free. After NoGl the window
// exists and isOpen() is true, so callers must look at the status.
GlWindow::OpenResult GlWindow::open(const Settings& settings) {
    // Fingers are handled as fingers; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a server address SDL would only probe (and print) its way to a driver that shows nothing.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        return {OpenStatus::NoDisplay, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return {OpenStatus::NoDisplay, std::string("no display (") + SDL_GetError() + ")"};
    sdlStarted_ = true;
    // SDL falls back to drivers that show nothing; only an explicit SDL_VIDEODRIVER may pick them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!SDL_getenv("SDL_VIDEODRIVER") && (name == "offscreen" || name == "dummy" || name == "evdev" || name.empty()))
        return {OpenStatus::NoDisplay, "no display (no X11 or Wayland server; SDL offers '" + name + "')"};

    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                               settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return {OpenStatus::NoDisplay, std::string("no window (") + SDL_GetError() + ")"};
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return {OpenStatus::NoGl, std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")"};
    // The version comes as major times ten plus minor: 3.3 is 33, and a driver giving 31 is
    // reported as "3.1".
    if (epoxy_gl_version() < 33)
        return {OpenStatus::NoGl, "no OpenGL 3.3 core context (the driver offers " +
                                      std::to_string(epoxy_gl_version() / 10) + "." +
                                      std::to_string(epoxy_gl_version() % 10) + ")"};
    // True only if vsync was asked for and the driver accepted it. Otherwise the interval is set
    // to 0 explicitly rather than left at the driver's default.
    vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
    refreshSize();
    return {};
}

void GlWindow::refreshSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) width_ = height_ = 0;
}

void GlWindow::toggleFullscreen() {
    // Flipped first because the new value picks the mode below, then flipped back if SDL refuses,
    // so the flag matches the real state.
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("window: full screen not available (", SDL_GetError(), ")");
        fullscreen_ = !fullscreen_;
    }
    refreshSize();
}

// A close event does not stop the loop; the rest of the queue is still delivered before false is
// returned.
bool GlWindow::pumpEvents(Input& input) {
    bool closed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The filter runs for every event, but its answer is ignored for quit and window events.
        if (filter_ && filter_(e) && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT) continue;
        handle(e, input, closed);
    }
    return !closed;
}

void GlWindow::handle(const SDL_Event& e, Input& input, bool& closed) {
    int winW = 1, winH = 1;
    // A 1280x720 window with a 2560x1440 drawable gives a factor of 2 on both axes, so a click at
    // (100, 50) becomes (200, 100).
    SDL_GetWindowSize(window_, &winW, &winH);
    // Window coordinates to drawable pixels (they differ on high-density screens).
    const Vec2 toPixels(winW > 0 ? static_cast<float>(width_) / static_cast<float>(winW) : 1.f,
                        winH > 0 ? static_cast<float>(height_) / static_cast<float>(winH) : 1.f);
    switch (e.type) {
        case SDL_QUIT: closed = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed = true;
            refreshSize();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key reaches the input as one press and one release, without the system's
            // repeats.
            if (e.key.repeat) break;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
                toggleFullscreen();
                break;
            }
            const std::string_view name = inputKeyName(e.key.keysym.sym);
            if (!name.empty()) input.feedKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const std::string_view name = inputMouseButtonName(e.button.button);
            if (!name.empty()) input.feedKey(name, down);
            // The left button is fed twice on purpose: above as a key, here as the pointer.
            if (e.button.button == SDL_BUTTON_LEFT)
                input.feedPointer(down ? "down" : "up",
                                  Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * toPixels);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // SDL's y grows downwards, so it is negated to make upward motion positive. The delta
            // stays in window units; only the pointer position is scaled to pixels.
            input.feedMouseDelta(Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) *
                                 kMouseAxisPerPixel);
            input.feedPointer("move", Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * toPixels);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as fractions of the window, so 0.5 across a drawable 1280
            // wide is pixel 640.
            const Vec2 at(e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_));
            const char* phase = e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERUP ? "up" : "move";
            // The first finger down is the primary pointer until it lifts; the others are touches 1, 2, ...
            if (e.type == SDL_FINGERDOWN && primaryFinger_ < 0) primaryFinger_ = e.tfinger.fingerId;
            if (e.tfinger.fingerId == primaryFinger_) {
                input.feedPointer(phase, at);
                if (e.type == SDL_FINGERUP) primaryFinger_ = -1;
                break;
            }
            // A touch's number is its slot index plus one, which leaves 0 to mean that the finger
            // has no slot yet.
            int id = 0;
            for (std::size_t i = 0; i < fingers_.size(); ++i)
                if (fingers_[i] == e.tfinger.fingerId) id = static_cast<int>(i) + 1;
            if (id == 0) {
                // Motion or lifting of a finger whose press was not recorded is dropped.
                if (e.type != SDL_FINGERDOWN) break;
                // Takes the first free slot before growing the list. If touches 1 and 2 are down
                // and 1 lifts, the next finger becomes 1 while 2 keeps its number.
                auto free = std::find(fingers_.begin(), fingers_.end(), -1);
                if (free == fingers_.end()) free = fingers_.insert(fingers_.end(), -1);
                *free = e.tfinger.fingerId;
                id = static_cast<int>(free - fingers_.begin()) + 1;
            }
            input.feedTouch(id, phase, at);
            // Freed after feedTouch(), so the "up" still carries the touch's number. The slot is
            // marked rather than erased, because erasing would renumber the later touches.
            if (e.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(id - 1)] = -1;
            break;
        }
        default: break;
    }
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

// Call it after drawing and before swap(), since the back buffer's content is undefined after a
// swap. While minimised the size is 0 and the result is empty.
std::vector<unsigned char> GlWindow::readPixels() const {
    std::vector<unsigned char> rows(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    if (rows.empty()) return rows;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom-up.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<unsigned char> flipped(rows.size());
    // With a height of 720, output row 0 is copied from GL row 719.
    for (int y = 0; y < height_; ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height_ - 1 - y) * stride),
                    stride, flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride));
    return flipped;
}

int GlWindow::graphicsMemoryMB() const { return driverGraphicsMemoryMB(); }

std::string GlWindow::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "unknown";
}

}  // namespace quorvel
