#pragma once
// Keeps `content` switched off for the first `delay` seconds (real time, so a
// paused or frozen game still counts) after its object is switched on, then
// shows it. A loading panel uses it: a load that ends sooner never flashes it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class SceneObject;

class DelayedReveal : public Component {
    QUORVEL_COMPONENT(DelayedReveal, Component)
public:
    Ref<SceneObject> content;
    float delay = 0.2f;  // seconds, >= 0

    bool revealed() const { return revealed_; }

private:
    // The content's own components run their enable hooks only once it shows.
    void onEnable() override;
    void onFrame() override;
    double waited_ = 0;
    bool revealed_ = false;
};

}  // namespace quorvel
