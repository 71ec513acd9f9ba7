#pragma once
// A small level built by code: controller, ammo manager, rifle on an aim rig,
// level objects with a person (child 0) and breakable targets, dialogs and a
// fruit trigger. Rounds, targets and time limits per level are parameters.
#include <string>
#include <vector>

#include "play/AimRig.h"
#include "play/AmmoManager.h"
#include "play/GamePlay.h"
#include "play/HealthController.h"
#include "play/PlayerTriger.h"
#include "play/WeaponScript.h"
#include "support/TestWorld.h"

namespace quorvel::test {

struct LevelPlan {
    int time = 90;
    int rounds = 5;
    int targets = 2;           // hits needed
    int breakables = 2;        // breakable targets placed
    float targetHealth = 100;
};

struct LevelSetup {
    std::vector<LevelPlan> levels{LevelPlan{}};
    int storedLevel = 1;   // "LevelSurvival"
    int vehicle = 1;       // "Vehicle"
    int unlocked = 1;      // "UnlockedLevelSurvival"
    int loadouts = 3;      // objective dialogs and fruits
    bool automatic = false;
    float damage = 100;
    bool fallDownProp = true;
    int challengeLevel = 0;  // above 0: a Challenge scene with "LevelChallenge" stored
};

class LevelFixture {
public:
    explicit LevelFixture(LevelSetup setup = {});

    TestWorld t;
    GamePlay* game = nullptr;
    AmmoManager* ammo = nullptr;
    WeaponScript* rifle = nullptr;
    AnimationController* rifleAnim = nullptr;
    AimRig* aim = nullptr;
    PlayerTriger* trigger = nullptr;
    Text* timeText = nullptr;
    Text* ammoText = nullptr;
    Text* fruitText = nullptr;
    Camera* camera = nullptr;
    Image* cursor = nullptr;
    Slider* slider = nullptr;
    SceneObject* controls = nullptr;
    SceneObject* complete = nullptr;
    SceneObject* timeOver = nullptr;
    SceneObject* gameOver = nullptr;
    SceneObject* pauseMenu = nullptr;
    SceneObject* loading = nullptr;
    SceneObject* plusOne = nullptr;
    SceneObject* fallProp = nullptr;
    std::vector<SceneObject*> levelObjects;
    std::vector<SceneObject*> objectives;

    SceneObject* person(int level = 1) const { return levelObjects[static_cast<std::size_t>(level - 1)]->child(0); }
    // Breakable target k (0-based) of a level, or nullptr once destroyed.
    SceneObject* target(int k, int level = 1) const;
    // Points the rifle straight at a world point / at nothing.
    void aimAt(const Vec3& point);
    void aimAt(const SceneObject* object) { aimAt(object->position()); }
    void aimAtSky() { aimAt(Vec3{0, 50, -100}); }
    // One press of the primary button: down for one frame, then up.
    void fire();
    // Stores prefs and steps the first frame.
    void start() { t.step(); }
    int pref(const char* key) const { return const_cast<TestWorld&>(t).prefs().readInt(key, 0); }
    std::vector<std::string> gameLines() const;  // log lines without "error: "/"warning: "
};

}  // namespace quorvel::test
