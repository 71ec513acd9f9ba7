#pragma once
// FallenPerson: on the copy that replaces the person who was shot. Its children are the
// person's outfits, switched off; it switches on the one drawn with the same model as the
// person just switched off (child 0 of the current level object) and turns it as that person
// stood, so the one who was hit is the one who falls. The copy itself keeps its rotation.
#include "platform/core/Component.h"

namespace quorvel {

class FallenPerson : public Component {
    QUORVEL_COMPONENT(FallenPerson, Component)
public:
    void onCreate() override;
};

}  // namespace quorvel
