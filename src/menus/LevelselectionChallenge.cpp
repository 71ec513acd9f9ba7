/*
 * Supplies the Challenge variant of the level grid through two overrides, a constant rules record
 * and the list of objects that Back switches off. Tap and Back handling is not here, so a change
 * to this grid's behaviour starts with the values in the record.
 */
#include "menus/LevelselectionChallenge.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelselectionChallenge)

void LevelselectionChallenge::describe(TypeBuilder<LevelselectionChallenge>& t) {
    using C = LevelselectionChallenge;
    t.field("levelChallengePanel", &C::levelChallengePanel)
        .field("levelChallengeScript", &C::levelChallengeScript)
        .field("ModeSelectionPanel", &C::ModeSelectionPanel)
        .field("ModeSelectionScript", &C::ModeSelectionScript);
}

const GridRules& LevelselectionChallenge::rules() const {
    static const GridRules r{GridMode::Challenge, "LevelselectionChallenge", "GamePlayChallenge",
                             /*adOnLevelTap=*/false, /*clickOnNext=*/true, /*adOnBack=*/false,
                             "WORKING WORKING WORKING"};
    return r;
}

std::vector<Ref<SceneObject>> LevelselectionChallenge::backSwitchesOff() const {
    // The two Survival references are inherited, as this class declares just the other four.
    return {levelChallengePanel, levelSurviavalPanel, levelChallengeScript, levelSurvivalScript, ModeSelectionPanel,
            ModeSelectionScript};
}

}  // namespace quorvel
