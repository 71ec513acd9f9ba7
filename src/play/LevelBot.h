#pragma once
// LevelBot: plays the level a run starts in, through the input layer only
// (the "Mouse X"/"Mouse Y" axes and the primary button, as a player would).
// It reads the level's targets from the scene, turns the aim rig onto each and
// fires once aligned. Modes: "win" (every counted target), "hit-person",
// "empty-magazine" (fires into the sky), "wait" (lets the clock run out) and
// "fall" (breaks the level's decoy, whose shards are tagged "fall").
// When the level's outcome shows it ends the run: exit 0 when the outcome is
// the one its mode aims for, 1 (after an error line) otherwise.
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

    void onFrame() override;

    static bool isKnownMode(const std::string& mode);

private:
    // The point to aim at now, its angular radius (radians), or false when nothing is left.
    bool pickAim(Vec3& point, float& radius);
    bool outcomeMatches() const;
    void finish();

    Ref<AimRig> rig_;
    Ref<WeaponScript> rifle_;
    bool fireHeld_ = false;
    double nextShotAt_ = 0;
    double endAt_ = -1;
    bool finished_ = false;
};

// Adds the bot to the running scene (the --bot option); false after an error line.
bool attachLevelBot(World& world, const std::string& mode);

}  // namespace quorvel
