#include "menus/LevelGrid.h"

#include "menus/MenuPlatform.h"
#include "platform/core/Log.h"

namespace quorvel {

int openGridCount(SavedProgress& p, GridMode mode) {
    const bool challenge = mode == GridMode::Challenge;
    if ((challenge ? p.unlockedLevelChallenge() : p.unlockedLevelSurvival()) == 0) {
        challenge ? p.setUnlockedLevelChallenge(1) : p.setUnlockedLevelSurvival(1);
        p.writeInitMarker();
    }
    return challenge ? p.unlockedLevelChallenge() : p.unlockedLevelSurvival();
}

int addGridLevel(SavedProgress& p, GridMode mode) {
    if (mode == GridMode::Challenge) {
        p.setUnlockedLevelChallenge(saturatingAdd(p.unlockedLevelChallenge(), 1));
        p.markUnlockAddChallenge();
        return p.unlockedLevelChallenge();
    }
    p.setUnlockedLevelSurvival(saturatingAdd(p.unlockedLevelSurvival(), 1));
    p.markUnlockAddSurvival();
    return p.unlockedLevelSurvival();
}

void hideLockIcons(const std::vector<Ref<Button>>& buttons, int num, std::string_view who) {
    for (int i = 0; i < num && i < static_cast<int>(buttons.size()); ++i) {
        Button* b = buttons[i].get();
        SceneObject* icon = b ? b->object().child(0) : nullptr;
        if (!icon) {
            logError(who, ".unlockLevels: levelButton[", i, "] has no lock icon");
            continue;
        }
        icon->setActive(false);
    }
}

void reportIgnoredWhileLeaving(std::string_view who) { logWarning(who, ": ignored, the grid is already leaving"); }

}  // namespace quorvel
