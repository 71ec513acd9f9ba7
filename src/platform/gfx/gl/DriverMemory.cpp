// Kept apart from the window code: the X11 headers GLX needs define macros (None, Status, Bool)
// that clash with our own names.
#include "platform/gfx/gl/DriverMemory.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace quorvel {

int driverGraphicsMemoryMB() {
    // Each vendor reports it its own way; the first one the driver offers wins.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(0x9047, &kb);  // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
        if (kb > 0) return kb / 1024;
    }
    // Mesa on X11: asked through GLX, and only with an X11 window (the offscreen driver has no GLX).
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_Window* w = SDL_GL_GetCurrentWindow(); w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        if (display && epoxy_has_glx(display) &&
            epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer")) {
            unsigned int mb = 0;
            if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &mb) && mb > 0 && mb < (1u << 30))
                return static_cast<int>(mb);
        }
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint free[4] = {};
        glGetIntegerv(0x87FC, free);  // TEXTURE_FREE_MEMORY_ATI: free pool, in kB
        if (free[0] > 0) return free[0] / 1024;
    }
    return 0;
}

}  // namespace quorvel
