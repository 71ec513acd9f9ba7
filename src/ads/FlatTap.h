#pragma once
// Whether a tap landed on the caller's own flat shape, for the tappable ad and
// social targets: on a frame in which the primary pointer goes down, the shape
// of the 2D point query under the pointer is compared with the caller's own.
#include <string_view>

namespace quorvel {

class Component;

// True when this frame's pointer-down lands on a 2D collider of `self`'s object.
// The pointer ray of the main camera meets the plane z = the object's z there
// (the point at depth 0 would be the camera's own position for every tap).
// Without a main camera: one error line naming `who`, and false.
bool tappedOwnFlatShape(const Component& self, std::string_view who);

}  // namespace quorvel
