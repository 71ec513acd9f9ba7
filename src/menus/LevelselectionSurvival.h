#pragma once
// LevelselectionSurvival: the Survival grid. A tapped unlocked level loads
// "GamePlaySurvival" after asking for the banner-network interstitial; Back
// asks for the plain video ad first.
#include "menus/LevelGrid.h"

namespace quorvel {

class LevelselectionSurvival : public LevelGrid {
    QUORVEL_COMPONENT(LevelselectionSurvival, LevelGrid)
public:
    const GridRules& rules() const override;

protected:
    std::vector<Ref<SceneObject>> backSwitchesOff() const override;
};

}  // namespace quorvel
