#pragma once
// PlayerTriger: the fruit trigger. It collects apples (a plus-one flash, a
// crack and the chosen loadout's fruit in their place) and fails the level
// when an object tagged "fall" reaches it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class PlayerTriger : public Component {
    QUORVEL_COMPONENT(PlayerTriger, Component)
public:
    std::vector<TemplateRef> Fruits;
    Ref<SceneObject> PlusOne;
    int VehiclePref = 0;
    Ref<AudioSource> crack;

    void onCreate() override;
    void onTriggerEnter(Shape& other) override;
    void Off1();
};

}  // namespace quorvel
