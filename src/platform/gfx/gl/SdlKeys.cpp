/*
 * Translates SDL key and mouse-button codes into the input layer's names through two switches. The
 * views returned point at string literals and stay valid for the whole run; a code without a case
 * gives an empty view.
 */
#include "platform/gfx/gl/SdlKeys.h"

#include <SDL.h>

namespace quorvel {

std::string_view inputKeyName(int sdlKeycode) {
    switch (sdlKeycode) {
        // The right Shift and Control keys have codes of their own, which fall through to the
        // empty result.
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_LCTRL: return "LeftControl";
        case SDLK_SPACE: return "Space";
        case SDLK_r: return "R";
        case SDLK_TAB: return "Tab";
        case SDLK_e: return "E";
        case SDLK_f: return "F";
        case SDLK_ESCAPE: return "Escape";
        case SDLK_AC_BACK: return "Escape";  // the phone's back key
        case SDLK_w: return "W";
        case SDLK_a: return "A";
        case SDLK_s: return "S";
        case SDLK_d: return "D";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        default: return {};
    }
}

std::string_view inputMouseButtonName(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return "Mouse0";
        case SDL_BUTTON_RIGHT: return "Mouse1";
        default: return {};
    }
}

}  // namespace quorvel
