#pragma once
// PlayerMap: moves two marker images over a static map picture: one at the player's
// world (x, z), one at the quest target's, shown only while that target is set and
// active itself (its position follows the target either way). One map unit per
// world unit; scaling the map to the screen is the overlay's own layout.
#include "platform/core/Component.h"
#include "platform/ui/Image.h"

namespace quorvel {

class SceneObject;

class PlayerMap : public Component {
    QUORVEL_COMPONENT(PlayerMap, Component)
public:
    Ref<Image> PlayerSprite;
    Ref<Image> QuestTargetSprite;
    Ref<SceneObject> questTarget;
    float PlayerX = 0;
    float PlayerY = 0;

private:
    void onStart() override;
    void onFrame() override;

    Ref<SceneObject> Player;
    bool ready_ = false;  // the player and both markers were there at start
};

}  // namespace quorvel
