#pragma once
// LevelGrid: the one implementation of both level grids. The two component
// classes (LevelselectionChallenge, LevelselectionSurvival) only name their
// rules: keys, level scene, ads, click sounds and what Back switches off
// (docs/menus.md lists every difference).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "play/LevelHelpers.h"
#include "progress/SavedProgress.h"

namespace quorvel {

enum class GridMode { Challenge, Survival };

// What tells the two grids apart.
struct GridRules {
    GridMode mode;
    const char* name;        // the component's class name, for log lines
    const char* levelScene;  // the scene an unlocked level tap loads
    bool adOnLevelTap;       // an unlocked tap asks for the banner-network interstitial (and shows loading itself)
    bool clickOnNext;        // nextButtonFunction plays the click and shows loading: two clicks per tap
    bool adOnBack;           // Back asks for the plain video ad first
    const char* unlockLogLine;  // written first by the unlock button, or nullptr
};

class LevelGrid : public Component {
    QUORVEL_COMPONENT(LevelGrid, Component)
public:
    AssetRef<AudioClip> click;
    std::vector<Ref<Button>> levelButton;
    Ref<SceneObject> backButton;
    Ref<SceneObject> loading;
    int levelNum = 1;
    int unlockLevelNum = 0;
    Ref<SceneObject> lockDialog;
    Ref<SceneObject> levelSurviavalPanel;
    Ref<SceneObject> levelSurvivalScript;
    Ref<SceneObject> mainMenuScript;
    Ref<SceneObject> mainMenuPanel;
    Ref<Slider> slide;

    void onCreate() override;
    // Each switch of the script object on re-reads the unlocked count.
    void onEnable() override;
    // The phone's back key: closes the lock dialog, else leaves the grid like its Back button.
    void onFrame() override;

    void LoadLevel(std::string levelName);
    void nextButtonFunction();
    void OkButtonClick();
    void BackButton();
    void unlocklevelbutton();

    bool leaving() const { return leaving_; }
    virtual const GridRules& rules() const = 0;

protected:
    // What WaitforBack switches off, in order, before the main menu script and panel go on.
    virtual std::vector<Ref<SceneObject>> backSwitchesOff() const = 0;

private:
    void unlockLevels(int num);
    void playClickSound();
    Routine Wait();
    Routine WaitforBack();

    bool leaving_ = false;  // a load or the back routine is under way
};

}  // namespace quorvel
