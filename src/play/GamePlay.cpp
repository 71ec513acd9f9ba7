/*
 * Drives a level from creation to the load of the next scene. onCreate turns the saved level into
 * an index, onStart switches that level's object on and sets the clock, and onFrame counts it
 * down. Completion, failure and time-over all test decided(), so the first outcome wins, and each
 * stops the clock and has its own dialog. restart, Next and Menu pass through beginLeaving,
 * restore the time scale and start a routine that loads a scene. Saved progress carries the level
 * number from one scene to the next.
 */
#include "play/GamePlay.h"

#include <cmath>

#include "platform/core/Format.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/ComponentLog.h"
#include "platform/input/Input.h"
#include "play/AmmoManager.h"
#include "play/HealthController.h"
#include "play/LevelAdHooks.h"
#include "play/ListIndex.h"
#include "play/SceneLookup.h"
#include "play/WeaponScript.h"
#include "play/LoadSceneWithProgress.h"
#include "play/LevelHelpers.h"
#include "progress/SavedProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(GamePlay)

namespace {
// Each level's budget must be reachable: as many level objects as budget
// entries, and enough breakable hits (not counting targets whose broken
// version is tagged "fall") for the level's target number.
void checkBudgets(const GamePlay& g, CheckContext& ctx) {
    const AmmoManager* ammo = findInBuiltScene<AmmoManager>(g.world());
    if (!ammo) return ctx.error("the scene has no AmmoManager");
    if (ammo->TotalNoObjectToShoot.size() != g.PrefabsLevel.size() || ammo->TotalCurrentAmmo.size() != g.PrefabsLevel.size())
        ctx.error(formatText("AmmoManager lists ({} rounds, {} targets) must match the {} level objects",
                              ammo->TotalCurrentAmmo.size(), ammo->TotalNoObjectToShoot.size(), g.PrefabsLevel.size()));
    if (ammo->levelFromChallenge != g.levelFromChallenge)
        ctx.error("GamePlay and AmmoManager disagree on levelFromChallenge");
    const WeaponScript* rifle = findInBuiltScene<WeaponScript>(g.world());
    const float damage = rifle && rifle->damage > 0 ? rifle->damage : 0;
    // Hits cannot be counted without a positive damage, which the division below needs, so the
    // remaining budget check is skipped.
    if (!damage) return;
    const std::size_t n = std::min(g.PrefabsLevel.size(), ammo->TotalNoObjectToShoot.size());
    for (std::size_t i = 0; i < n; ++i) {
        const SceneObject* level = g.PrefabsLevel[i].get();
        if (!level) continue;
        long long hits = 0;
        for (const HealthController* h : level->getComponentsInChildren<HealthController>(true)) {
            const Template* broken = h->PrefabObject.get();
            if (broken && broken->root.value("tag", std::string()) == "fall") continue;
            // Each target needs whole hits, so the quotient is rounded up: health 100 at damage 30
            // takes 4. Negative health counts as 0 hits.
            hits += static_cast<long long>(std::ceil(std::max(h->health, 0.0f) / damage));
        }
        if (hits < ammo->TotalNoObjectToShoot[i])
            ctx.error(formatText("level {}: {} breakable hits cannot reach {} targets", i + 1, hits,
                                  ammo->TotalNoObjectToShoot[i]));
    }
}

// An unset reference is skipped. The three audio objects rely on this, since the scene check does
// not require them.
void setActive(const Ref<SceneObject>& object, bool on) {
    if (SceneObject* o = object.get()) o->setActive(on);
}
}  // namespace

void GamePlay::describe(TypeBuilder<GamePlay>& t) {
    t.field("CameraTarget", &GamePlay::CameraTarget)
        .field("startPosition", &GamePlay::startPosition)
        .field("endPosition", &GamePlay::endPosition)
        .field("levelTime", &GamePlay::levelTime)
        .field("mytime", &GamePlay::mytime)
        .field("PauseMenu", &GamePlay::PauseMenu)
        .field("TimeBar", &GamePlay::TimeBar)
        .field("timeRemaning", &GamePlay::timeRemaning)
        .field("click", &GamePlay::click)
        .field("GirlScarm", &GamePlay::GirlScarm)
        .field("isLevelSeven", &GamePlay::isLevelSeven)
        .field("Loading", &GamePlay::Loading)
        .field("myPlayer", &GamePlay::myPlayer)
        .field("levelPrefs", &GamePlay::levelPrefs)
        .field("VehiclePref", &GamePlay::VehiclePref)
        .field("controls", &GamePlay::controls)
        .field("PrefabsLevel", &GamePlay::PrefabsLevel)
        .field("GameComplete", &GamePlay::GameComplete)
        .field("TimeOverDialog", &GamePlay::TimeOverDialog)
        .field("GameOver", &GamePlay::GameOver)
        .field("ObjectiveDialog", &GamePlay::ObjectiveDialog)
        .field("slider", &GamePlay::slider)
        .field("isstart", &GamePlay::isstart)
        .field("NextButton", &GamePlay::NextButton)
        .field("GameplayAudio", &GamePlay::GameplayAudio)
        .field("LevelUpAudio", &GamePlay::LevelUpAudio)
        .field("LevelFaieldAudio", &GamePlay::LevelFaieldAudio)
        .field("count", &GamePlay::count)
        .field("levelFromChallenge", &GamePlay::levelFromChallenge);
    t.op("LevelComplete", &GamePlay::LevelComplete)
        .op("WaitForComplete", &GamePlay::WaitForComplete)
        .op("HandleLockSystem", &GamePlay::HandleLockSystem)
        .op("GameFailed", &GamePlay::GameFailed)
        .op("TimeCalcultion", &GamePlay::TimeCalcultion)
        .op("TimeOverGameFailed", &GamePlay::TimeOverGameFailed)
        .op("HandleAds", &GamePlay::HandleAds)
        .op("HandleAdsOnTimeOver", &GamePlay::HandleAdsOnTimeOver)
        .op("playScarmSound", &GamePlay::playScarmSound)
        .op("pauseFunction", &GamePlay::pauseFunction)
        .op("resumeFunction", &GamePlay::resumeFunction)
        .op("restart", &GamePlay::restart)
        .op("Next", &GamePlay::Next)
        .op("Menu", &GamePlay::Menu)
        .op("OkObjective", &GamePlay::OkObjective)
        .op("switchCameraFunction", &GamePlay::switchCameraFunction)
        .op("ResPawn", &GamePlay::ResPawn)
        .op("updateScore", &GamePlay::updateScore)
        .op("InHouseAd", &GamePlay::InHouseAd)
        .op("InHouseAdTwo", &GamePlay::InHouseAdTwo)
        .op("Wait4", &GamePlay::Wait4)
        .op("Wait1", &GamePlay::Wait1);
    t.check([](const GamePlay& g, CheckContext& ctx) {
        if (g.PrefabsLevel.empty()) ctx.error("GamePlay.PrefabsLevel is empty");
        if (g.levelTime.size() != g.PrefabsLevel.size())
            ctx.error(formatText("GamePlay.levelTime has {} entries but PrefabsLevel has {}", g.levelTime.size(),
                                  g.PrefabsLevel.size()));
        for (std::size_t i = 0; i < g.PrefabsLevel.size(); ++i) {
            SceneObject* level = g.PrefabsLevel[i].get();
            if (!level) {
                ctx.error(formatText("GamePlay.PrefabsLevel[{}] is empty", i));
                continue;
            }
            SceneObject* person = level->child(0);
            if (!person || !person->compareTag("candy"))
                ctx.error(formatText("GamePlay.PrefabsLevel[{}] ({}): child 0 must be the person tagged \"candy\"", i,
                                      level->name()));
        }
        for (std::size_t i = 0; i < g.levelTime.size(); ++i)
            if (g.levelTime[i] < 0) ctx.error(formatText("GamePlay.levelTime[{}] is negative: {}", i, g.levelTime[i]));
        if (g.ObjectiveDialog.empty()) ctx.error("GamePlay.ObjectiveDialog is empty");
        const char* refs[] = {"timeRemaning", "controls", "GameComplete", "TimeOverDialog", "GameOver",
                              "PauseMenu", "Loading", "slider"};
        // Must keep the same order and length as refs, because the loop below pairs a name with
        // its presence by index.
        const bool present[] = {bool(g.timeRemaning), bool(g.controls), bool(g.GameComplete), bool(g.TimeOverDialog),
                                bool(g.GameOver), bool(g.PauseMenu), bool(g.Loading), bool(g.slider)};
        for (std::size_t i = 0; i < std::size(refs); ++i)
            if (!present[i]) ctx.error(std::string("GamePlay.") + refs[i] + " is not set");
        const SceneObject* music = findObjectInBuiltScene(g.world(), "GameplayMusic");
        if (!music || !music->getComponent<AudioSource>())
            ctx.error("the scene needs an object named \"GameplayMusic\" with an AudioSource");
        if (!g.getComponent<AudioSource>()) ctx.error("GamePlay needs an AudioSource on its own object");
        checkBudgets(g, ctx);
    });
}


// Gives plain seconds whatever the length: a limit of 90 shows as " 90 Sec" here, while
// countdownText would turn it into "1:30".
std::string GamePlay::startText(int limitSeconds) { return " " + std::to_string(limitSeconds) + " Sec"; }

std::string GamePlay::countdownText(float remainingSeconds) {
    // Truncation toward zero; the value is finite and small here.
    const int whole = static_cast<int>(std::trunc(remainingSeconds));
    // 59.9 gives "59 Sec" and 125.7 gives "2:05", the seconds padded to two digits. A value just
    // below 0, such as -0.01, truncates to "0 Sec".
    if (remainingSeconds < 60) return std::to_string(whole) + " Sec";
    return formatText("{}:{:02}", whole / 60, whole % 60);
}

void GamePlay::onCreate() {
    instance = this;
    platformKeepScreenOn(world());
    SavedProgress progress = SavedProgress::of(world().prefs());
    levelPrefs = levelFromChallenge ? progress.levelChallenge() : progress.levelSurvival();
    VehiclePref = progress.vehicle();
    // The index stays fixed for the component's life. Next raises the saved level but not this, so
    // currentLevelObject and hasNextLevel keep referring to the level being played.
    levelIndex_ = listIndexFor(levelPrefs, PrefabsLevel.size(), "GamePlay", "Awake", time().frame);
}

SceneObject* GamePlay::currentLevelObject() const {
    // Also covers an empty list, where even index 0 is out of range.
    if (static_cast<std::size_t>(levelIndex_) >= PrefabsLevel.size()) return nullptr;
    return PrefabsLevel[static_cast<std::size_t>(levelIndex_)].get();
}

void GamePlay::onStart() {
    isstart = true;
    setActive(controls, false);
    if (SceneObject* level = currentLevelObject()) level->setActive(true);
    // Comes after the level object is switched on, so whatever the controls do on being enabled
    // finds the level active.
    setActive(controls, true);
    if (static_cast<std::size_t>(levelIndex_) < levelTime.size()) {
        const int limit = levelTime[static_cast<std::size_t>(levelIndex_)];
        mytime = static_cast<float>(limit);
        setText(timeRemaning, startText(limit));
    } else {
        componentError(*this, "Start", "levelTime has no entry for level ", levelIndex_ + 1);
        // Without a limit the clock must not run, or mytime's old value would count down to a
        // time-over.
        isstart = false;
    }
}

void GamePlay::onFrame() {
    // The phone's back key pauses a running level and resumes a paused one.
    if (Input::of(world()).backPressed() && !decided() && !leaving_) paused_ ? resumeFunction() : pauseFunction();
    // Every outcome clears isstart, so the countdown ends with the first one.
    if (isstart) TimeCalcultion();
}

void GamePlay::TimeCalcultion() {
    // The negated test also ends the level on a NaN time. It runs before the subtraction, so the
    // frame that takes 0.01 to -0.006 still shows "0 Sec" and the time-over follows on the next
    // call.
    if (!(mytime >= 0)) {
        TimeOverGameFailed();
        return;
    }
    mytime -= time().delta;
    setText(timeRemaning, countdownText(mytime));
}

void GamePlay::TimeOverGameFailed() {
    // Cleared before the outcome test, so the countdown stops even when another outcome already
    // stands.
    isstart = false;
    if (decided()) return;
    outcome_ = Outcome::TimedOut;
    SavedProgress::of(world().prefs()).addTimeover();
    setActive(GameplayAudio, false);
    setActive(LevelUpAudio, false);
    setActive(LevelFaieldAudio, true);
    setActive(TimeOverDialog, true);
    setActive(controls, false);
    HandleAdsOnTimeOver();
}

// Decides the level at once but shows the dialog 3.2 s later through WaitForComplete. Because the
// outcome is set first, a person hit or a time-over during that delay changes nothing, and a
// repeated call cannot count a second win.
void GamePlay::LevelComplete() {
    if (decided()) return;
    outcome_ = Outcome::Completed;
    isstart = false;
    setActive(LevelUpAudio, true);
    SavedProgress::of(world().prefs()).addWin();
    invoke("WaitForComplete", 3.2);
}

void GamePlay::WaitForComplete() {
    completionShown_ = true;
    HandleAds();
    setActive(controls, false);
    setActive(GameComplete, true);
    HandleLockSystem();
}

void GamePlay::HandleAds() { LevelAdHooks::afterCompletion(world().prefs()); }

void GamePlay::HandleAdsOnTimeOver() { LevelAdHooks::afterTimeOver(world().prefs()); }

void GamePlay::HandleLockSystem() {
    // Challenge levels unlock only through their grid's unlock button.
    if (levelFromChallenge) return;
    SavedProgress progress = SavedProgress::of(world().prefs());
    const int unlocked = progress.unlockedLevelSurvival();
    // Only winning the newest unlocked level opens another: with 5 unlocked, winning level 5 makes
    // it 6, while replaying level 3 changes nothing. It compares with the saved level, so it has
    // to run before Next raises that number.
    if (unlocked == progress.levelSurvival())
        progress.setUnlockedLevelSurvival(saturatingIncrement(unlocked));
}

// First half of a failure: it blocks completion and time-over while the screen is still to come.
// failureShown_ stays false, which is what lets GameFailed through later.
void GamePlay::decideFailure() {
    if (decided()) return;
    outcome_ = Outcome::Failed;
    isstart = false;
}

bool GamePlay::outcomeShown() const {
    // Completion and failure can be decided before their dialog opens, so each has its own flag. A
    // time-over opens its dialog in the same call that sets the outcome and needs none.
    switch (outcome_) {
        case Outcome::Completed: return completionShown_;
        case Outcome::Failed: return failureShown_;
        case Outcome::TimedOut: return true;
        case Outcome::None: break;
    }
    return false;
}

bool GamePlay::hasNextLevel() const {
    // Adding 1 to the index avoids subtracting from an unsigned size. With 10 levels, index 9
    // gives 10 >= 10, so the last level has no next one.
    if (PrefabsLevel.empty() || static_cast<std::size_t>(levelIndex_) + 1 >= PrefabsLevel.size()) return false;
    if (!levelFromChallenge) return true;
    const SavedProgress progress = SavedProgress::of(world().prefs());
    // With Challenge levels unlocked up to 4, level 3 has a next level and level 4 has none.
    return progress.unlockedLevelChallenge() > progress.levelChallenge();
}

void GamePlay::GameFailed() {
    // Two cases pass: no outcome yet, and a failure set by decideFailure whose screen is still
    // pending. A completed or timed-out level and a repeated call return here.
    if (decided() && !failureScreenPending()) return;
    outcome_ = Outcome::Failed;
    failureShown_ = true;
    isstart = false;
    setActive(GameplayAudio, false);
    setActive(LevelUpAudio, false);
    setActive(LevelFaieldAudio, true);
    setActive(GameOver, true);
    setActive(controls, false);
}

void GamePlay::playScarmSound() {
    AudioSource* source = getComponent<AudioSource>();
    if (!source) {
        componentError(*this, "playScarmSound", "no audio source");
        return;
    }
    // playClickSound uses the AudioSource of this object too, and the volume stays at 0.4 after
    // this call.
    source->volume = 0.4f;
    playOnce(*source, GirlScarm);
}

// A missing clip or source is passed over without an error, so the operations that click work
// without sound as well.
void GamePlay::playClickSound() {
    if (!click) return;
    if (AudioSource* source = getComponent<AudioSource>()) playOnce(*source, click);
}

void GamePlay::pauseFunction() {
    playClickSound();
    // The music is looked up by name on each call, and pausing goes on if the object or its source
    // is absent.
    if (SceneObject* music = world().find("GameplayMusic"))
        if (auto* source = music->getComponent<AudioSource>()) source->setEnabled(false);
    setActive(PauseMenu, true);
    // A scale of 0 also freezes AimRig, which returns early unless the scale is above 0. paused_
    // then makes the next back press resume.
    world().setTimeScale(0);
    paused_ = true;
}

void GamePlay::resumeFunction() {
    playClickSound();
    if (SceneObject* music = world().find("GameplayMusic"))
        if (auto* source = music->getComponent<AudioSource>()) source->setEnabled(true);
    setActive(PauseMenu, false);
    // pauseFunction does not switch this source off, so enabling it matters only if something else
    // did.
    if (AudioSource* own = getComponent<AudioSource>()) own->setEnabled(true);
    world().setTimeScale(1);
    paused_ = false;
}

// Gate shared by restart, Next and Menu; a caller must return when it gets false. Nothing in this
// class clears leaving_, so after the first accepted press the other exits and the back key stay
// shut until the scene is replaced.
bool GamePlay::beginLeaving(const char* operation) {
    // A second press while the next scene loads would start a second load (and raise the level twice).
    if (leaving_) {
        logWarning("GamePlay.", operation, ": already leaving the level; press ignored");
        return false;
    }
    leaving_ = true;
    return true;
}

void GamePlay::restart() {
    if (!beginLeaving("restart")) return;
    playClickSound();
    LevelAdHooks::onRestart();
    // A level left from the pause menu still has a time scale of 0, so it is restored before the
    // loading routine starts. The saved level is untouched, which makes the reloaded scene play
    // the same one.
    world().setTimeScale(1);
    setActive(Loading, true);
    startRoutine("Wait4");
}

void GamePlay::Next() {
    if (!beginLeaving("Next")) return;
    LevelAdHooks::onNext();
    playClickSound();
    world().setTimeScale(1);
    setActive(Loading, true);
    // Must be stored before the scene loads, because the new scene's GamePlay reads its level in
    // onCreate. Leaving level 3 stores 4, which becomes index 3 there. Each mode raises only its
    // own number.
    SavedProgress progress = SavedProgress::of(world().prefs());
    if (levelFromChallenge)
        progress.setLevelChallenge(saturatingIncrement(progress.levelChallenge()));
    else
        progress.setLevelSurvival(saturatingIncrement(progress.levelSurvival()));
    startRoutine("Wait4");
}

void GamePlay::Menu() {
    if (!beginLeaving("Menu")) return;
    LevelAdHooks::onMenu();
    playClickSound();
    world().setTimeScale(1);
    setActive(Loading, true);
    startRoutine("Wait1");
}

// Started by the string "Wait4", which describe also registers, so a rename has to change all of
// them. It serves both restart and Next, which differ only in the level saved beforehand.
Routine GamePlay::Wait4() { return loadSceneWithProgress(*this, levelScene(), slider); }

Routine GamePlay::Wait1() { return loadSceneWithProgress(*this, "MainMenu", slider); }

void GamePlay::OkObjective() {
    // The dialog is chosen by the saved vehicle number, not by the level. With an empty list the
    // bounds test below skips the hiding, and the controls still come on.
    const int index = listIndexFor(VehiclePref, ObjectiveDialog.size(), "GamePlay", "OkObjective", time().frame, true);
    if (static_cast<std::size_t>(index) < ObjectiveDialog.size()) setActive(ObjectiveDialog[static_cast<std::size_t>(index)], false);
    setActive(controls, true);
}

// Only looks up the tagged object and stores it in CameraTarget; no camera is enabled or disabled
// here.
void GamePlay::switchCameraFunction() {
    playClickSound();
    CameraTarget = world().findWithTag("MainCamera");
}

void GamePlay::ResPawn() { playClickSound(); }

void GamePlay::updateScore() {}

void GamePlay::InHouseAd() { platformOpenSiblingStorePage(world(), 1); }

void GamePlay::InHouseAdTwo() { platformOpenSiblingStorePage(world(), 2); }

}  // namespace quorvel
