#include "menus/LevelselectionSurvival.h"

#include "ads/CallingAds.h"
#include "platform/core/Log.h"
#include "platform/core/ComponentLog.h"
#include "menus/LevelGrid.h"
#include "menus/MenuHelpers.h"
#include "play/LoadSceneWithProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelselectionSurvival)

namespace {
constexpr const char* kWho = "LevelselectionSurvival";
}

void LevelselectionSurvival::describe(TypeBuilder<LevelselectionSurvival>& t) {
    using C = LevelselectionSurvival;
    t.field("click", &C::click)
        .field("levelButton", &C::levelButton)
        .field("backButton", &C::backButton)
        .field("loading", &C::loading)
        .field("levelNum", &C::levelNum)
        .field("unlockLevelNum", &C::unlockLevelNum)
        .field("lockDialog", &C::lockDialog)
        .field("levelSurviavalPanel", &C::levelSurviavalPanel)
        .field("levelSurvivalScript", &C::levelSurvivalScript)
        .field("mainMenuScript", &C::mainMenuScript)
        .field("mainMenuPanel", &C::mainMenuPanel)
        .field("slide", &C::slide);
    t.op("Wait", &C::Wait).op("WaitforBack", &C::WaitforBack);
    describeGridCommon(t, "LevelselectionSurvival", "GamePlaySurvival");
}

void LevelselectionSurvival::onCreate() { platformKeepScreenOn(world()); }

void LevelselectionSurvival::onEnable() {
    leaving_ = false;
    SavedProgress progress = SavedProgress::of(world().prefs());
    levelNum = 1;
    unlockLevelNum = openGridCount(progress, GridMode::Survival);
    unlockLevels(unlockLevelNum);
}

void LevelselectionSurvival::LoadLevel(std::string levelName) {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionSurvival.LoadLevel");
    playClickSound();
    const std::optional<int> n = parseLevelNumber(levelName, static_cast<int>(levelButton.size()));
    if (!n) return componentError(*this, "LoadLevel", "not a level of this grid: \"", levelName, "\"");
    levelNum = *n;
    logInfo(levelNum);
    SavedProgress::of(world().prefs()).setLevelSurvival(levelNum);
    if (unlockLevelNum >= levelNum) {
        if (CallingAds* ads = menuAds("LevelselectionSurvival.LoadLevel")) ads->ShowBannerNetInterstitial();
        setOn(loading, true);
        setOn(lockDialog, false);
    } else {
        setOn(lockDialog, true);
    }
    nextButtonFunction();
}

void LevelselectionSurvival::nextButtonFunction() {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionSurvival.nextButtonFunction");
    if (unlockLevelNum < levelNum) return setOn(lockDialog, true);
    leaving_ = true;
    startRoutine("Wait");
}

void LevelselectionSurvival::OkButtonClick() {
    playClickSound();
    setOn(lockDialog, false);
}

void LevelselectionSurvival::BackButton() {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionSurvival.BackButton");
    if (CallingAds* ads = menuAds("LevelselectionSurvival.BackButton")) ads->ShowVideoNetAd();
    playClickSound();
    leaving_ = true;
    startRoutine("WaitforBack");
}

void LevelselectionSurvival::unlocklevelbutton() {
    playClickSound();
    SavedProgress progress = SavedProgress::of(world().prefs());
    unlockLevelNum = addGridLevel(progress, GridMode::Survival);
    unlockLevels(unlockLevelNum);
}

void LevelselectionSurvival::unlockLevels(int num) { hideLockIcons(levelButton, num, kWho); }

void LevelselectionSurvival::playClickSound() { playClick(*this, click, "LevelselectionSurvival.playClickSound"); }

Routine LevelselectionSurvival::Wait() { return loadSceneWithProgress(*this, "GamePlaySurvival", slide); }

Routine LevelselectionSurvival::WaitforBack() {
    co_await nextFrame();
    setOn(levelSurviavalPanel, false);
    setOn(levelSurvivalScript, false);
    setOn(mainMenuScript, true);
    setOn(mainMenuPanel, true);
}

}  // namespace quorvel
