#pragma once
// LevelselectionChallenge: the Challenge grid. One button per level; a tapped
// unlocked level loads "GamePlayChallenge", a locked one opens the lock dialog.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class LevelselectionChallenge : public Component {
    QUORVEL_COMPONENT(LevelselectionChallenge, Component)
public:
    AssetRef<AudioClip> click;
    std::vector<Ref<Button>> levelButton;
    Ref<SceneObject> backButton;
    Ref<SceneObject> loading;
    int levelNum = 1;
    int unlockLevelNum = 0;
    Ref<SceneObject> lockDialog;
    Ref<SceneObject> mainMenuScript;
    Ref<SceneObject> mainMenuPanel;
    Ref<SceneObject> levelSurviavalPanel;
    Ref<SceneObject> levelChallengePanel;
    Ref<SceneObject> levelSurvivalScript;
    Ref<SceneObject> levelChallengeScript;
    Ref<SceneObject> ModeSelectionPanel;
    Ref<SceneObject> ModeSelectionScript;
    Ref<Slider> slide;

    void onCreate() override;
    // Each switch of the script object on re-reads the unlocked count.
    void onEnable() override;

    void LoadLevel(std::string levelName);
    void nextButtonFunction();
    void OkButtonClick();
    void BackButton();
    void unlocklevelbutton();

    bool leaving() const { return leaving_; }

private:
    void unlockLevels(int num);
    void playClickSound();
    Routine Wait();
    Routine WaitforBack();

    bool leaving_ = false;  // a load or the back routine is under way
};

}  // namespace quorvel
