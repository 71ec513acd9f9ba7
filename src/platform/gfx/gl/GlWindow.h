#pragma once
// The desktop window with its OpenGL 3.3 core context (SDL2 + libepoxy).
// Events go to the input layer; the frame loop lives in the app's window runner.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace quorvel {

class Input;

class GlWindow {
public:
    enum class OpenStatus { Ok, NoDisplay, NoGl };
    struct OpenResult {
        OpenStatus status = OpenStatus::Ok;
        std::string message;  // one line when not Ok
    };
    struct Settings {
        std::string title = "Quorvel";
        int width = 1280;
        int height = 720;
        bool vsync = true;
    };

    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    OpenResult open(const Settings& settings);
    bool isOpen() const { return window_ != nullptr; }

    // Drains the event queue into `input`. Returns false once the window was closed.
    bool pumpEvents(Input& input);
    // Sees each event first (a developer tool); an event it returns true for does not reach
    // the input (closing and resizing the window still work).
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }
    // For tools that drive SDL and GL themselves.
    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    // Drawable size in pixels (0 while minimised).
    int width() const { return width_; }
    int height() const { return height_; }
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    void swap();
    // The driver syncs swaps to the display.
    bool vsync() const { return vsync_; }
    // The display's refresh rate in hertz, or 0 when it does not say (virtual displays).
    int refreshRate() const;

    // The back buffer as RGBA rows, top row first.
    std::vector<unsigned char> readPixels() const;
    // The GL renderer string (device report, logs).
    std::string rendererName() const;
    // Graphics memory in MB as the driver reports it (dedicated video memory), 0 when it reports none.
    int graphicsMemoryMB() const;

private:
    void refreshSize();
    void handle(const SDL_Event& e, Input& input, bool& closed);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool fullscreen_ = false;
    bool sdlStarted_ = false;
    bool vsync_ = false;
    std::function<bool(const SDL_Event&)> filter_;
    long long primaryFinger_ = -1;  // the touch that drives the primary pointer
    std::vector<long long> fingers_;  // SDL ids of touches 1, 2, ... (-1: free slot)
};

}  // namespace quorvel
