#pragma once
// Chest: opens when the player presses E within 2 units, spills 1-9 copies of
// its loot the first time, and closes once the player is more than 3 away.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Template.h"

namespace quorvel {

class Chest : public Component {
    QUORVEL_COMPONENT(Chest, Component)
public:
    bool chestOpened = false;
    bool empty = false;  // the loot has been given
    Ref<SceneObject> objPlayer;
    std::int32_t goldCount = 0;  // copies of the last spawn
    AssetRef<Template> loot;

    static constexpr float kOpenReach = 2, kCloseDistance = 3, kSpillRadius = 4;

    void onStart() override;
    void onFrame() override;
    void Spawning();
};

}  // namespace quorvel
