/*
 * Runs an ImGui overlay on the game window: a panel of timings and counts, with debug lines
 * projected over the scene. `open` must succeed before anything is drawn; it also hooks the
 * window's events into `handleEvent`, which toggles the overlay and decides which input ImGui
 * keeps from the game. Each `draw` records the finished frame in the history, then builds the
 * lines and the panel inside a single ImGui frame. The window and world are held as plain
 * pointers, so both must outlive the overlay.
 */
#include "platform/devtools/DevOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/gl/GlWindow.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace quorvel {

DevOverlay::DevOverlay() = default;

// The event filter goes first because it captures `this`. `started_` is set only once both
// backends are up, so without it there is no ImGui context left to tear down. The backends need
// that context, hence it is destroyed last, and the OpenGL one frees GL objects, so the GL context
// must still be current.
DevOverlay::~DevOverlay() {
    if (window_) window_->setEventFilter(nullptr);
    if (world_) world_->setStepTiming(false);
    if (!started_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DevOverlay::open(GlWindow& window, World& world) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext()) || !ImGui_ImplOpenGL3_Init("#version 330")) {
        logError("overlay: the developer overlay could not start on this window");
        ImGui::DestroyContext();
        return false;
    }
    started_ = true;
    window_ = &window;
    world_ = &world;
    window.setEventFilter([this](const SDL_Event& e) { return handleEvent(e); });
    return true;
}

void DevOverlay::setShown(bool shown) {
    shown_ = shown;
    // The frame steps are timed only while someone looks at them.
    if (world_) world_->setStepTiming(shown);
}

bool DevOverlay::handleEvent(const SDL_Event& e) {
    // Key repeats are skipped, or holding F3 would flip the overlay on and off.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        setShown(!shown_);
        return true;
    }
    if (!shown_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui works out these flags in `NewFrame`, so they reflect the last drawn frame. Events
    // outside the two groups below, such as window changes, reach ImGui and are still passed on.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

void DevOverlay::draw(World& world, const RenderSystem* render, double frameSeconds) {
    if (!started_ || !shown_) return;
    // Added before the panel is built, so the graph and mean include the frame just finished.
    // Frames that pass while the overlay is hidden are not recorded.
    history_.add(frameSeconds, world.stepTimes());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    lines(world);
    panel(world, render);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::panel(World& world, const RenderSystem* render) {
    // Applies only on first use; as no ini file is kept, the panel starts here on each run and can
    // then be dragged.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("Developer (F3)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    const double mean = history_.meanMilliseconds();
    ImGui::Text("frame %.2f ms (%.0f fps), last %zu frames", mean, mean > 0 ? 1000 / mean : 0.0, history_.size());
    // The graph's top is three times the mean plus 1 ms: a 16 ms mean gives 49 ms, leaving room
    // for spikes. The added 1 keeps the range above zero when the mean is 0.
    ImGui::PlotLines("##frames", history_.milliseconds(), static_cast<int>(history_.size()), 0, nullptr, 0.0f,
                     static_cast<float>(mean * 3 + 1), ImVec2(320, 60));
    const auto shares = history_.stepShares();
    for (int i = 0; i < FrameStepTimes::kSteps; ++i) {
        const std::string label = std::to_string(i + 1) + " " + FrameStepTimes::kNames[i];
        ImGui::ProgressBar(static_cast<float>(shares[static_cast<std::size_t>(i)]), ImVec2(160, 0));
        ImGui::SameLine();
        ImGui::Text("%s %.1f%%", label.c_str(), shares[static_cast<std::size_t>(i)] * 100);
    }
    ImGui::Separator();
    if (render) {
        const RenderStats& st = render->lastStats();
        ImGui::Text("draw calls %d (shadow %d, UI %d)", st.drawCalls, st.shadowDrawCalls, render->lastUiDrawCalls());
        ImGui::Text("triangles %lld, items %d, culled %d", st.triangles, st.instances, st.culled);
    }
    const PhysicsWorld* physics = world.findSystem<PhysicsWorld>();
    ImGui::Text("physics bodies %zu", physics ? physics->bodyCount() : std::size_t{0});
    const NavWorld* nav = world.findSystem<NavWorld>();
    ImGui::Text("crowd agents %zu", nav ? nav->agentCount() : std::size_t{0});
    ImGui::Separator();
    // The checkboxes write straight into `layers_`, which `lines` has already read for this frame,
    // so a change shows in the next draw.
    ImGui::Checkbox("colliders and triggers", &layers_.colliders);
    ImGui::Checkbox("navigation mesh", &layers_.navMesh);
    ImGui::Checkbox("agents' paths", &layers_.agentPaths);
    ImGui::End();
}

// Lines over the scene from the main camera, clipped where they pass behind it.
void DevOverlay::lines(World& world) {
    Camera* camera = Camera::main(world);
    if (!camera) return;
    const std::vector<DebugLine> lines = gatherDebugLines(world, layers_);
    // The background list is drawn beneath ImGui's windows, so the lines never cover the panel.
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImGuiIO& io = ImGui::GetIO();
    // Camera screen points are drawable pixels; ImGui works in window points.
    const float sx = io.DisplayFramebufferScale.x > 0 ? 1 / io.DisplayFramebufferScale.x : 1;
    // A framebuffer scale of 2 gives 0.5, so drawable pixel 800 lands on window point 400. A scale
    // of zero falls back to 1 rather than dividing by it.
    const float sy = io.DisplayFramebufferScale.y > 0 ? 1 / io.DisplayFramebufferScale.y : 1;
    const float nearZ = camera->nearClipPlane;
    for (const DebugLine& l : lines) {
        Vec3 a = camera->worldToScreenPoint(l.a), b = camera->worldToScreenPoint(l.b);
        if (a.z < nearZ && b.z < nearZ) continue;
        if (a.z < nearZ || b.z < nearZ) {
            // Cut the segment at the near plane in world space, then project the cut.
            const Vec3 wa = l.a, wb = l.b;
            // The projected z is depth along the camera's forward axis, which changes linearly
            // along the segment, so it can place the cut. With near 0.3 and depths -0.7 and 1.3, t
            // is 1.0 / 2.0 = 0.5. Exactly one end is nearer than the plane here, so the divisor is
            // not zero.
            const float t = (nearZ - a.z) / (b.z - a.z);
            const Vec3 cut = camera->worldToScreenPoint(wa + (wb - wa) * t);
            (a.z < nearZ ? a : b) = cut;
        }
        draw->AddLine(ImVec2(a.x * sx, a.y * sy), ImVec2(b.x * sx, b.y * sy), l.colour);
    }
}

}  // namespace quorvel
