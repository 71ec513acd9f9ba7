#pragma once
// Crow: wanders in the sky around its target, turning a little toward a fresh
// random aim point every frame and flying a fixed step per frame.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class Crow : public Component {
    QUORVEL_COMPONENT(Crow, Component)
public:
    Ref<SceneObject> target;  // centre of the wandering
    float speed = 2;          // divides the per-frame step

    void onFrame() override;

private:
    bool reported_ = false;
};

}  // namespace quorvel
