/*
 * Supplies the Survival variant of the level grid through two overrides, a constant rules record
 * and the objects that Back switches off, and registers no fields of its own.
 */
#include "menus/LevelselectionSurvival.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelselectionSurvival)

void LevelselectionSurvival::describe(TypeBuilder<LevelselectionSurvival>&) {}

const GridRules& LevelselectionSurvival::rules() const {
    static const GridRules r{GridMode::Survival, "LevelselectionSurvival", "GamePlaySurvival",
                             /*adOnLevelTap=*/true, /*clickOnNext=*/false, /*adOnBack=*/true, nullptr};
    return r;
}

std::vector<Ref<SceneObject>> LevelselectionSurvival::backSwitchesOff() const {
    return {levelSurviavalPanel, levelSurvivalScript};
}

}  // namespace quorvel
