#pragma once
// Where the game hears from (usually on the camera). Spatial sources are
// attenuated by their distance to the active listener.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class AudioListener : public Component {
    QUORVEL_COMPONENT(AudioListener, Component)
public:
    float volume = 1;  // master volume, 0..1
    bool paused = false;  // pauses every source while set

    // The active listener, or null (the first one enabled wins; a second gives a warning).
    static AudioListener* active() { return current_.get(); }

private:
    void onEnable() override;
    void onDisable() override;
    static inline Ref<AudioListener> current_;
};

}  // namespace quorvel
