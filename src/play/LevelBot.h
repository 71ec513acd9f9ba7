#pragma once
// LevelBot: plays the level a run starts in, through the input layer only
// (the "Mouse X"/"Mouse Y" axes and the primary button, as a player would).
// It reads the level's targets from the scene, turns the aim rig onto each and
// fires once aligned. Modes: "win" (every counted target), "hit-person",
// "empty-magazine" (fires into the sky), "wait" (lets the clock run out) and
// "fall" (breaks the level's decoy, whose shards are tagged "fall").
// When the level's outcome shows it ends the run: exit 0 when the outcome is
// the one its mode aims for, 1 (after an error line) otherwise. With `playOn`
// (a run of a fixed number of frames) it only stops playing at the outcome and
// lets the run go on, so scripted input can press the dialog's buttons; a wrong
// outcome is still an error line, and the run's exit code is 1.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

class AimRig;
class WeaponScript;

class LevelBot : public Component {
    QUORVEL_COMPONENT(LevelBot, Component)
public:
    std::string mode = "win";
    // Seconds between shots, so each shot animation reaches its casing event.
    float shotSpacing = 0.5f;
    // Largest aim error at which it fires, as a share of the target's angular radius.
    float aimTolerance = 0.35f;
    // Seconds the outcome dialog shows before the run ends.
    float endDelay = 0.5f;
    int shotsFired = 0;
    // Stop playing at the outcome but leave the run going (see above).
    bool playOn = false;

    void onFrame() override;

    static bool isKnownMode(const std::string& mode);
    // Set when the outcome was not the mode's; read by the run at its end (playOn runs).
    static inline bool wrongOutcome = false;

private:
    // The point to aim at now, its angular radius (radians), or false when nothing is left.
    bool pickAim(Vec3& point, float& radius);
    bool outcomeMatches() const;
    void finish();
    void stopPlaying();

    Ref<AimRig> rig_;
    Ref<WeaponScript> rifle_;
    bool fireHeld_ = false;
    double nextShotAt_ = 0;
    double endAt_ = -1;
    bool finished_ = false;
};

// Adds the bot to the running scene (the --bot option); false after an error line.
bool attachLevelBot(World& world, const std::string& mode, bool playOn = false);

}  // namespace quorvel
