#pragma once
// HideWithoutNextLevel: on the completion dialog's Next button. The button hides
// itself when there is no next level to go to: the last level, or in the
// Challenge scene a next Challenge level that is still locked.
#include "platform/core/Component.h"

namespace quorvel {

class HideWithoutNextLevel : public Component {
    QUORVEL_COMPONENT(HideWithoutNextLevel, Component)
public:
    void onEnable() override;
};

}  // namespace quorvel
