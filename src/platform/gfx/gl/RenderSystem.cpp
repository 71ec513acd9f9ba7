/*
 * Runs one frame's drawing: the scene gatherers fill a render list from the world, the GL renderer
 * draws that list, and the UI gatherers then paint over the result. init() has to succeed before
 * render() does anything, and shutdown() switches it off again. The list and the draw statistics
 * stay in the object until the next frame, for the getters to read.
 */
#include "platform/gfx/gl/RenderSystem.h"

#include <epoxy/gl.h>

#include "platform/core/Assets.h"
#include "platform/gfx/gl/UiPainter.h"

namespace quorvel {

std::string builtinShaderDir() {
    const std::string& root = Assets::get().root();
    return (root.empty() ? std::string(QUORVEL_SOURCE_ASSETS) : root) + "/shaders";
}

RenderSystem::RenderSystem() : renderer_(std::make_unique<GlRenderer>()), painter_(std::make_unique<UiPainter>()) {}
RenderSystem::~RenderSystem() = default;

bool RenderSystem::init(std::string& error) {
    const std::string dir = builtinShaderDir();
    if (!renderer_->init(dir, error)) return false;
    if (!painter_->init(dir, error)) return false;
    // Set only once both parts are up: if either init fails, render() keeps returning at once.
    ready_ = true;
    return true;
}

void RenderSystem::shutdown() {
    ready_ = false;
    renderer_.reset();
    painter_.reset();
}

void RenderSystem::render(World& world) {
    if (!ready_) return;
    list_.clear();
    for (auto& g : scene_) g(world, list_);
    // No camera must still give a defined frame, not the last one's leftovers; a camera that
    // clears the whole screen first does that already (a full-screen pass less).
    const bool coveredFirst = [&] {
        // A strict comparison, so among equal depths the camera gathered first wins: depths 1, 0,
        // 0 pick the second.
        const DrawCamera* first = nullptr;
        for (const DrawCamera& c : list_.cameras)
            if (!first || c.depth < first->depth) first = &c;
        return first && first->clearColour && first->viewport.x <= 0 && first->viewport.y <= 0 &&
               first->viewport.z >= 1 && first->viewport.w >= 1;
    }();
    if (!coveredFirst) {
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        // glClear obeys the depth mask; with depth writes left off, the old depth would survive.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    stats_ = renderer_->draw(list_, width_, height_);
    painter_->begin(width_, height_);
    for (auto& g : ui_) g(world, *painter_);
    uiDrawCalls_ = painter_->end();
}

}  // namespace quorvel
