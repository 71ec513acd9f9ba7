#pragma once
// DoorControl: the data of a doorway trigger (tagged "doorway"): where the
// player is teleported to and the lighting there. The player reads it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class DoorControl : public Component {
    QUORVEL_COMPONENT(DoorControl, Component)
public:
    Ref<SceneObject> teleportTo;  // its position and rotation are the player's after passing
    float AmbIntens = 0;          // ambient light intensity after passing
    float ReflIntens = 0;         // reflection intensity after passing
};

}  // namespace quorvel
