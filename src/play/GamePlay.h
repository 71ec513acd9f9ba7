#pragma once
// GamePlay: runs one level of a level scene. It switches on the saved level's
// object, counts its time limit down and owns the outcomes and their dialogs,
// pause, and the operations that leave the level.
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class GamePlay : public Component {
    QUORVEL_COMPONENT(GamePlay, Component)
public:
    // The most recently created controller; the rifle and the fruit trigger reach it here.
    static inline Ref<GamePlay> instance;

    Ref<SceneObject> CameraTarget;
    bool startPosition = false;
    bool endPosition = false;
    std::vector<int> levelTime;
    float mytime = 0;
    Ref<SceneObject> PauseMenu;
    Ref<SceneObject> TimeBar;
    Ref<Text> timeRemaning;
    AssetRef<AudioClip> click;
    AssetRef<AudioClip> GirlScarm;
    bool isLevelSeven = false;
    Ref<SceneObject> Loading;
    Ref<SceneObject> myPlayer;
    int levelPrefs = 0;
    int VehiclePref = 0;
    Ref<SceneObject> controls;
    std::vector<Ref<SceneObject>> PrefabsLevel;
    Ref<SceneObject> GameComplete;
    Ref<SceneObject> TimeOverDialog;
    Ref<SceneObject> GameOver;
    std::vector<Ref<SceneObject>> ObjectiveDialog;
    Ref<Slider> slider;
    bool isstart = false;
    Ref<SceneObject> NextButton;
    Ref<SceneObject> GameplayAudio;
    Ref<SceneObject> LevelUpAudio;
    Ref<SceneObject> LevelFaieldAudio;
    int count = 0;
    // The Challenge scene plays the level its grid stored; every other scene the Survival one.
    bool levelFromChallenge = false;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void LevelComplete();
    void WaitForComplete();
    void HandleLockSystem();
    void GameFailed();
    void TimeCalcultion();
    void TimeOverGameFailed();
    // Level ad hooks: the completion video ad and the time-over rewarded offer.
    void HandleAds();
    void HandleAdsOnTimeOver();
    void playScarmSound();
    void pauseFunction();
    void resumeFunction();
    void restart();
    void Next();
    void Menu();
    void OkObjective();
    void switchCameraFunction();
    void ResPawn();
    void updateScore();
    void InHouseAd();
    void InHouseAdTwo();

    // The first outcome of a level decides it; later ones are ignored.
    enum class Outcome { None, Completed, Failed, TimedOut };
    Outcome outcome() const { return outcome_; }
    bool decided() const { return outcome_ != Outcome::None; }
    // A person hit decides the failure at once; its screen follows with the rifle's "GameFail".
    void decideFailure();
    bool failureScreenPending() const { return outcome_ == Outcome::Failed && !failureShown_; }
    // The outcome's dialog is up (completion after its 3.2 s, failure after its delay).
    bool outcomeShown() const;
    bool leaving() const { return leaving_; }
    bool paused() const { return paused_; }
    // Whether Next has a level to go to: not past the last level, and in the Challenge
    // scene only to an unlocked Challenge level.
    bool hasNextLevel() const;
    // The level object of the level being played, or nullptr.
    SceneObject* currentLevelObject() const;

    // The texts of the countdown display.
    static std::string startText(int limitSeconds);
    static std::string countdownText(float remainingSeconds);

private:
    void playClickSound();
    bool beginLeaving(const char* operation);
    Routine Wait4();
    Routine Wait1();
    // The scene restart and Next load: the level's own mode.
    const char* levelScene() const { return levelFromChallenge ? "GamePlayChallenge" : "GamePlaySurvival"; }

    Outcome outcome_ = Outcome::None;
    bool failureShown_ = false;
    bool completionShown_ = false;
    bool paused_ = false;
    bool leaving_ = false;
    int levelIndex_ = 0;  // levelPrefs - 1, or 0 for a stored number outside the level list
};

}  // namespace quorvel
