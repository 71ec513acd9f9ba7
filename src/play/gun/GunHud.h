#pragma once
// GunHud: shows the second gun's magazine and reserve ("30 / 90") on a HUD
// text, so the player sees its numbers as they see the rifle's rounds.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class Gameplay;

class GunHud : public Component {
    QUORVEL_COMPONENT(GunHud, Component)
public:
    Ref<Gameplay> gun;
    Ref<Text> rounds;

    // After the gun's own frame and physics steps, so a shot shows on the frame it happens.
    void onAfterFrame() override;

private:
    int shownMag_ = -1, shownReserve_ = -1;
};

}  // namespace quorvel
