#pragma once
// MainMenu: the main menu panel. Each enable asks for the top-right banner and
// advances the rate-dialog counter; the back key opens the exit dialog; Play
// opens the mode selection panel.
#include "platform/core/Component.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class MainMenu : public Component {
    QUORVEL_COMPONENT(MainMenu, Component)
public:
    Ref<Camera> maincamera;
    Ref<SceneObject> exitDialog;
    Ref<SceneObject> Loading;
    Ref<SceneObject> MainMenupanel;
    Ref<SceneObject> LevelSelectionPanel;
    Ref<SceneObject> mainmenuscript;
    Ref<SceneObject> LevelSelectionScript;
    Ref<SceneObject> RateUsDialog;
    AssetRef<AudioClip> click;
    Ref<Slider> slide;

    // Its object exists; other components may not be enabled yet.
    void onCreate() override;
    // Every switch of the script object on, the scene's first enable included.
    void onEnable() override;
    void onFrame() override;

    void ShowRateDialog();
    void Play();
    void RateUsButton();
    void RateUsNow();
    void Exit();
    void ExitDialogYesButton();
    void ExitDialogNoButton();
    void InHouseAd();
    void MoreAppButton();

private:
    void playClickSound();
};

}  // namespace quorvel
