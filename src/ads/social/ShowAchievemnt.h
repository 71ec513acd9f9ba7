#pragma once
// ShowAchievemnt: a tappable object (2D collider) that opens the achievements
// screen, signing the player in first when needed.
#include "platform/core/Component.h"

namespace quorvel {

class ShowAchievemnt : public Component {
    QUORVEL_COMPONENT(ShowAchievemnt, Component)
public:
    void onFrame() override;

    bool signInPending() const { return pending_; }

private:
    bool pending_ = false;  // a tap's sign-in has not been answered yet
};

}  // namespace quorvel
