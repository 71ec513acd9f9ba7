#pragma once
// LevelselectionChallenge: the Challenge grid. A tapped unlocked level loads
// "GamePlayChallenge"; no ads; Back also closes the Survival grid and the mode
// selection panel.
#include "menus/LevelGrid.h"

namespace quorvel {

class LevelselectionChallenge : public LevelGrid {
    QUORVEL_COMPONENT(LevelselectionChallenge, LevelGrid)
public:
    Ref<SceneObject> levelChallengePanel;
    Ref<SceneObject> levelChallengeScript;
    Ref<SceneObject> ModeSelectionPanel;
    Ref<SceneObject> ModeSelectionScript;

    const GridRules& rules() const override;

protected:
    std::vector<Ref<SceneObject>> backSwitchesOff() const override;
};

}  // namespace quorvel
