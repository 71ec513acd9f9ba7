#pragma once
// ModeSelection: the mode selection panel. Mode(1) opens the Challenge grid,
// Mode(2) the Survival grid; any other value is ignored.
#include "platform/core/Component.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class ModeSelection : public Component {
    QUORVEL_COMPONENT(ModeSelection, Component)
public:
    Ref<SceneObject> MainMenupanel;
    Ref<SceneObject> LevelChallengePanel;
    Ref<SceneObject> LevelSurvivalPanel;
    Ref<SceneObject> mainmenuscript;
    Ref<SceneObject> LevelChallenegeScript;
    Ref<SceneObject> LevelSurvivalScript;
    Ref<SceneObject> ModeSelectionPanel;
    Ref<SceneObject> ModeSelectionScript;
    AssetRef<AudioClip> click;

    void Mode(int mode);

private:
    void playClickSound();
};

}  // namespace quorvel
