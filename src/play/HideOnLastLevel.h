#pragma once
// HideOnLastLevel: on the completion dialog's Next button. The button hides
// itself when the level being played is the last one, so Next never stores a
// level number past the level objects.
#include "platform/core/Component.h"

namespace quorvel {

class HideOnLastLevel : public Component {
    QUORVEL_COMPONENT(HideOnLastLevel, Component)
public:
    void onEnable() override;
};

}  // namespace quorvel
