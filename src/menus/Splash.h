#pragma once
// Splash: in the first scene. Keeps the screen awake and, 3.5 s of game time
// after its first frame, starts loading "MainMenu".
#include <memory>

#include "platform/core/Component.h"

namespace quorvel {

class SceneLoad;

class Splash : public Component {
    QUORVEL_COMPONENT(Splash, Component)
public:
    static constexpr double kDelaySeconds = 3.5;

    // Before the first frame; the world's services exist.
    void onStart() override;
    void ActivePanel();

private:
    std::shared_ptr<SceneLoad> load_;
};

}  // namespace quorvel
