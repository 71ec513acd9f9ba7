#include "menus/LevelselectionChallenge.h"

#include "platform/core/Log.h"
#include "platform/core/ComponentLog.h"
#include "menus/LevelGrid.h"
#include "menus/MenuHelpers.h"
#include "play/LoadSceneWithProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelselectionChallenge)

namespace {
constexpr const char* kWho = "LevelselectionChallenge";
}

void LevelselectionChallenge::describe(TypeBuilder<LevelselectionChallenge>& t) {
    using C = LevelselectionChallenge;
    t.field("click", &C::click)
        .field("levelButton", &C::levelButton)
        .field("backButton", &C::backButton)
        .field("loading", &C::loading)
        .field("levelNum", &C::levelNum)
        .field("unlockLevelNum", &C::unlockLevelNum)
        .field("lockDialog", &C::lockDialog)
        .field("mainMenuScript", &C::mainMenuScript)
        .field("mainMenuPanel", &C::mainMenuPanel)
        .field("levelSurviavalPanel", &C::levelSurviavalPanel)
        .field("levelChallengePanel", &C::levelChallengePanel)
        .field("levelSurvivalScript", &C::levelSurvivalScript)
        .field("levelChallengeScript", &C::levelChallengeScript)
        .field("ModeSelectionPanel", &C::ModeSelectionPanel)
        .field("ModeSelectionScript", &C::ModeSelectionScript)
        .field("slide", &C::slide);
    t.op("Wait", &C::Wait).op("WaitforBack", &C::WaitforBack);
    describeGridCommon(t, "LevelselectionChallenge", "GamePlayChallenge");
}

void LevelselectionChallenge::onCreate() { platformKeepScreenOn(world()); }

void LevelselectionChallenge::onEnable() {
    leaving_ = false;
    SavedProgress progress = SavedProgress::of(world().prefs());
    levelNum = 1;
    unlockLevelNum = openGridCount(progress, GridMode::Challenge);
    unlockLevels(unlockLevelNum);
}

void LevelselectionChallenge::LoadLevel(std::string levelName) {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionChallenge.LoadLevel");
    playClickSound();
    const std::optional<int> n = parseLevelNumber(levelName, static_cast<int>(levelButton.size()));
    if (!n) return componentError(*this, "LoadLevel", "not a level of this grid: \"", levelName, "\"");
    levelNum = *n;
    logInfo(levelNum);
    SavedProgress::of(world().prefs()).setLevelChallenge(levelNum);
    setOn(lockDialog, unlockLevelNum < levelNum);
    nextButtonFunction();
}

void LevelselectionChallenge::nextButtonFunction() {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionChallenge.nextButtonFunction");
    playClickSound();
    if (unlockLevelNum < levelNum) return setOn(lockDialog, true);
    setOn(loading, true);
    leaving_ = true;
    startRoutine("Wait");
}

void LevelselectionChallenge::OkButtonClick() {
    playClickSound();
    setOn(lockDialog, false);
}

void LevelselectionChallenge::BackButton() {
    if (leaving_) return reportIgnoredWhileLeaving("LevelselectionChallenge.BackButton");
    playClickSound();
    leaving_ = true;
    startRoutine("WaitforBack");
}

void LevelselectionChallenge::unlocklevelbutton() {
    logInfo("WORKING WORKING WORKING");
    playClickSound();
    SavedProgress progress = SavedProgress::of(world().prefs());
    unlockLevelNum = addGridLevel(progress, GridMode::Challenge);
    unlockLevels(unlockLevelNum);
}

void LevelselectionChallenge::unlockLevels(int num) { hideLockIcons(levelButton, num, kWho); }

void LevelselectionChallenge::playClickSound() { playClick(*this, click, "LevelselectionChallenge.playClickSound"); }

Routine LevelselectionChallenge::Wait() { return loadSceneWithProgress(*this, "GamePlayChallenge", slide); }

Routine LevelselectionChallenge::WaitforBack() {
    co_await nextFrame();
    setOn(levelChallengePanel, false);
    setOn(levelSurviavalPanel, false);
    setOn(levelChallengeScript, false);
    setOn(levelSurvivalScript, false);
    setOn(ModeSelectionPanel, false);
    setOn(ModeSelectionScript, false);
    setOn(mainMenuScript, true);
    setOn(mainMenuPanel, true);
}

}  // namespace quorvel
