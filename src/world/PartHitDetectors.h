#pragma once
// PartHitDetectors: gives every body part a Ragdoll builds its HitDetector
// (the parts exist only once the ragdoll is built, so a scene cannot place them).
// `head` names the part whose hits kill.
#include <string>

#include "platform/core/Component.h"

namespace quorvel {

class PartHitDetectors : public Component {
    QUORVEL_COMPONENT(PartHitDetectors, Component)
public:
    std::string head = "head";  // the node name of the head part

    void onStart() override;
};

}  // namespace quorvel
