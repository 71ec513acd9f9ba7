#pragma once
// SDL key and mouse-button codes to the input layer's key names.
#include <string_view>

namespace quorvel {

// Empty for keys the input layer does not know.
std::string_view inputKeyName(int sdlKeycode);
std::string_view inputMouseButtonName(int sdlButton);

// Mouse motion in pixels to "Mouse X"/"Mouse Y" units (screen y grows downwards, the axis upwards).
inline constexpr float kMouseAxisPerPixel = 0.1f;

}  // namespace quorvel
