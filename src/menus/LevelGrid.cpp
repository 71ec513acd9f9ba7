#include "menus/LevelGrid.h"

#include "menus/MenuHelpers.h"
#include <algorithm>
#include <functional>

#include "platform/core/Format.h"

#include "platform/core/Log.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneTable.h"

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

void checkGridAgainstLevelScene(std::size_t buttons, const char* scene, CheckContext& ctx) {
    std::string error;
    const std::string path = locateAssetFile(sceneFileOf(scene), error);
    const std::optional<Json> doc = path.empty() ? std::nullopt : readJsonFile(path, scene, error);
    if (!doc) return ctx.error(formatText("level scene {} cannot be read: {}", scene, error));
    // The shortest per-level list of the scene's level controller and ammo manager.
    std::size_t shortest = SIZE_MAX;
    std::function<void(const Json&)> walk = [&](const Json& objects) {
        if (!objects.is_array()) return;
        for (const Json& o : objects) {
            for (const Json& c : o.value("components", Json::array())) {
                const std::string type = c.value("type", "");
                const char* lists[] = {"PrefabsLevel", "levelTime", "TotalCurrentAmmo", "TotalNoObjectToShoot"};
                if (type == "GamePlay" || type == "AmmoManager")
                    for (const char* key : lists)
                        if (c.contains(key) && c[key].is_array()) shortest = std::min(shortest, c[key].size());
            }
            walk(o.value("children", Json::array()));
        }
    };
    walk(doc->value("objects", Json::array()));
    if (shortest == SIZE_MAX) return ctx.error(formatText("level scene {} has no level lists", scene));
    if (buttons > shortest)
        ctx.error(formatText("{} level buttons but level scene {} has lists for {} levels", buttons, scene, shortest));
}

void reportIgnoredWhileLeaving(std::string_view who) { logWarning(who, ": ignored, the grid is already leaving"); }

}  // namespace quorvel
