/*
 * Runs a level-select grid whose open levels follow from one saved count per mode. Enabling the
 * grid reads that count and hides the lock icons it covers. A tap enters LoadLevel, which saves
 * the choice and passes on to nextButtonFunction, where either the lock dialog shows or the load
 * routine starts. Both ways out set leaving_, which makes further taps and back keys do nothing
 * until the grid is enabled again. What differs between the grids is read from rules().
 */
#include "menus/LevelGrid.h"

#include <algorithm>
#include <functional>

#include "ads/CallingAds.h"
#include "menus/MenuHelpers.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/SceneTable.h"
#include "play/LoadSceneWithProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelGrid)

namespace {

// Enable rule: an absent or 0 count becomes 1 (and "1" := "1 0"); returns the count read again.
int openGridCount(SavedProgress& p, GridMode mode) {
    // Both modes follow the same steps on separate keys, so opening one grid leaves the other's
    // count alone.
    const bool challenge = mode == GridMode::Challenge;
    if ((challenge ? p.unlockedLevelChallenge() : p.unlockedLevelSurvival()) == 0) {
        challenge ? p.setUnlockedLevelChallenge(1) : p.setUnlockedLevelSurvival(1);
        p.writeInitMarker();
    }
    return challenge ? p.unlockedLevelChallenge() : p.unlockedLevelSurvival();
}

// Raises the mode's count by one (stopping at the int32 maximum), sets its marker; returns the new count.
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

// Stores which level was tapped, which is separate from the count of unlocked levels.
void setChosenLevel(SavedProgress& p, GridMode mode, int level) {
    mode == GridMode::Challenge ? p.setLevelChallenge(level) : p.setLevelSurvival(level);
}

// A grid may not offer more levels than the level scene's per-level lists hold.
void checkGridAgainstLevelScene(std::size_t buttons, const char* scene, CheckContext& ctx) {
    // An unreadable scene is reported as a check error and ends the comparison, since there are no
    // lists to measure against.
    std::string error;
    const std::string path = locateAssetFile(sceneFileOf(scene), error);
    const std::optional<Json> doc = path.empty() ? std::nullopt : readJsonFile(path, scene, error);
    if (!doc) return ctx.error(formatText("level scene {} cannot be read: {}", scene, error));
    // The shortest per-level list of the scene's level controller and ammo manager.
    std::size_t shortest = SIZE_MAX;
    // A std::function because the lambda calls itself. It goes down through "children", so a
    // controller at any depth is found, and an object without components or children counts as
    // having empty lists.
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
    // SIZE_MAX still standing means no list was found at all. An empty list gives 0 instead and
    // fails the next test.
    if (shortest == SIZE_MAX) return ctx.error(formatText("level scene {} has no level lists", scene));
    // With lists of 12, 10 and 15 entries the shortest is 10: a grid of 10 buttons passes and one
    // of 11 is an error. Fewer buttons than levels is allowed.
    if (buttons > shortest)
        ctx.error(formatText("{} level buttons but level scene {} has lists for {} levels", buttons, scene, shortest));
}

}  // namespace

void LevelGrid::describe(TypeBuilder<LevelGrid>& t) {
    t.field("click", &LevelGrid::click)
        .field("levelButton", &LevelGrid::levelButton)
        .field("backButton", &LevelGrid::backButton)
        .field("loading", &LevelGrid::loading)
        .field("levelNum", &LevelGrid::levelNum)
        .field("unlockLevelNum", &LevelGrid::unlockLevelNum)
        .field("lockDialog", &LevelGrid::lockDialog)
        .field("levelSurviavalPanel", &LevelGrid::levelSurviavalPanel)
        .field("levelSurvivalScript", &LevelGrid::levelSurvivalScript)
        .field("mainMenuScript", &LevelGrid::mainMenuScript)
        .field("mainMenuPanel", &LevelGrid::mainMenuPanel)
        .field("slide", &LevelGrid::slide);
    // "Wait" and "WaitforBack" are also the strings handed to startRoutine below, so a rename has
    // to change both places.
    t.op("LoadLevel", &LevelGrid::LoadLevel)
        .op("nextButtonFunction", &LevelGrid::nextButtonFunction)
        .op("OkButtonClick", &LevelGrid::OkButtonClick)
        .op("BackButton", &LevelGrid::BackButton)
        .op("unlocklevelbutton", &LevelGrid::unlocklevelbutton)
        .op("Wait", &LevelGrid::Wait)
        .op("WaitforBack", &LevelGrid::WaitforBack);
    // Validates the placed component, not a running one. The level scene comes from rules(), so
    // each grid is measured against its own scene.
    t.check([](const LevelGrid& g, CheckContext& ctx) {
        const std::string who(g.rules().name);
        if (g.levelButton.empty()) ctx.error(who + ".levelButton is empty");
        if (!g.lockDialog || !g.loading || !g.slide) ctx.error(who + ": lockDialog, loading and slide must be set");
        checkGridAgainstLevelScene(g.levelButton.size(), g.rules().levelScene, ctx);
        if (!g.getComponent<AudioSource>()) ctx.error(who + " needs an AudioSource on its own object");
    });
}

void LevelGrid::onCreate() { platformKeepScreenOn(world()); }

void LevelGrid::onEnable() {
    // The only place that clears the flag; without it a grid shown again after Back would ignore
    // every tap.
    leaving_ = false;
    SavedProgress progress = SavedProgress::of(world().prefs());
    levelNum = 1;
    unlockLevelNum = openGridCount(progress, rules().mode);
    unlockLevels(unlockLevelNum);
}

// Once leaving_ is set the key is ignored, so it cannot start the back routine on top of a load.
void LevelGrid::onFrame() {
    // The back key closes the lock dialog when it is up, else leaves the grid like Back.
    if (!Input::of(world()).backPressed() || leaving_) return;
    if (lockDialog && lockDialog->activeInHierarchy()) return OkButtonClick();
    BackButton();
}

void LevelGrid::LoadLevel(std::string levelName) {
    const GridRules& r = rules();
    if (leaving_) return logWarning(r.name, ".LoadLevel: ignored, the grid is already leaving");
    playClickSound();
    // Parsed against the number of buttons before levelNum changes, so a bad name leaves the
    // previous choice in place and nothing is saved.
    const std::optional<int> n = parseLevelNumber(levelName, static_cast<int>(levelButton.size()));
    if (!n) return componentError(*this, "LoadLevel", "not a level of this grid: \"", levelName, "\"");
    levelNum = *n;
    logInfo(levelNum);
    SavedProgress progress = SavedProgress::of(world().prefs());
    // Saved before the lock is tested, so a tap on a locked level is stored too. With 3 levels
    // unlocked, a tap on level 5 stores 5, shows the dialog and stops in nextButtonFunction
    // because 3 < 5; a tap on level 3 goes on to the load.
    setChosenLevel(progress, r.mode, levelNum);
    const bool unlocked = unlockLevelNum >= levelNum;
    if (unlocked && r.adOnLevelTap) {
        // With no ads object the tap simply goes on to the load.
        if (CallingAds* ads = menuAds(std::string(r.name) + ".LoadLevel")) ads->ShowBannerNetInterstitial();
        setOn(loading, true);
    }
    // Set both ways, so a tap on an open level also closes a dialog left from an earlier tap.
    setOn(lockDialog, !unlocked);
    nextButtonFunction();
}

void LevelGrid::nextButtonFunction() {
    const GridRules& r = rules();
    if (leaving_) return logWarning(r.name, ".nextButtonFunction: ignored, the grid is already leaving");
    if (r.clickOnNext) playClickSound();
    // Tested again because this method is registered as an operation of its own and can be called
    // without LoadLevel.
    if (unlockLevelNum < levelNum) return setOn(lockDialog, true);
    if (r.clickOnNext) setOn(loading, true);
    // Set before the routine starts, so a second tap cannot start a second load.
    leaving_ = true;
    startRoutine("Wait");
}

// Only the dialog closes. levelNum keeps the locked level, so nextButtonFunction would show the
// dialog again until another level is tapped or enough are unlocked.
void LevelGrid::OkButtonClick() {
    playClickSound();
    setOn(lockDialog, false);
}

void LevelGrid::BackButton() {
    const GridRules& r = rules();
    if (leaving_) return logWarning(r.name, ".BackButton: ignored, the grid is already leaving");
    // The ad is asked for before the grid starts to leave; when there is no ads object, Back works
    // all the same.
    if (r.adOnBack)
        if (CallingAds* ads = menuAds(std::string(r.name) + ".BackButton")) ads->ShowVideoNetAd();
    playClickSound();
    leaving_ = true;
    startRoutine("WaitforBack");
}

void LevelGrid::unlocklevelbutton() {
    const GridRules& r = rules();
    if (r.unlockLogLine) logInfo(r.unlockLogLine);
    playClickSound();
    SavedProgress progress = SavedProgress::of(world().prefs());
    // The count is not bounded by the grid: with 10 buttons and a count of 10, another press
    // stores 11 while unlockLevels still stops at the tenth button.
    unlockLevelNum = addGridLevel(progress, r.mode);
    unlockLevels(unlockLevelNum);
}

// Hides the lock icon (child 0) of the first `num` buttons, at most all of them.
void LevelGrid::unlockLevels(int num) {
    // A count of 4 on a grid of 3 buttons visits indexes 0 to 2, and a count of 0 or less visits
    // none. Icons are only hidden here, never shown.
    for (int i = 0; i < num && i < static_cast<int>(levelButton.size()); ++i) {
        Button* b = levelButton[static_cast<std::size_t>(i)].get();
        SceneObject* icon = b ? b->object().child(0) : nullptr;
        // An unset button and a button without children both end in the error below, and the loop
        // goes on so the remaining buttons still open.
        if (!icon) {
            componentError(*this, "unlockLevels", "levelButton[", i, "] has no lock icon");
            continue;
        }
        icon->setActive(false);
    }
}

void LevelGrid::playClickSound() { playClick(*this, click, std::string(rules().name) + ".playClickSound"); }

// An ordinary function, not a coroutine: it returns the routine that loadSceneWithProgress makes
// for this grid's scene.
Routine LevelGrid::Wait() { return loadSceneWithProgress(*this, rules().levelScene, slide); }

// Lets one frame pass, then switches the grid's objects off before the main menu's go on. leaving_
// stays set throughout, so the grid takes no input while it closes.
Routine LevelGrid::WaitforBack() {
    co_await nextFrame();
    for (const Ref<SceneObject>& o : backSwitchesOff()) setOn(o, false);
    setOn(mainMenuScript, true);
    setOn(mainMenuPanel, true);
}

}  // namespace quorvel
