/*
 * Drives a level by feeding axis and button values to Input, one decision per frame. onFrame finds
 * the rig and rifle, pickAim chooses a point for the mode, and the shot goes out once the rig's
 * error from that point is small enough. When GamePlay reports a decision, the bot lets go of the
 * controls and finish() compares the outcome with the mode. attachLevelBot must run after the
 * scene's GamePlay instance exists.
 */
#include "play/LevelBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "play/AimRig.h"
#include "play/AmmoManager.h"
#include "play/GamePlay.h"
#include "play/HealthController.h"
#include "play/LevelHelpers.h"
#include "play/WeaponScript.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(LevelBot)

void LevelBot::describe(TypeBuilder<LevelBot>& t) {
    t.field("mode", &LevelBot::mode)
        .field("shotSpacing", &LevelBot::shotSpacing)
        .field("aimTolerance", &LevelBot::aimTolerance)
        .field("endDelay", &LevelBot::endDelay)
        .field("shotsFired", &LevelBot::shotsFired)
        .field("playOn", &LevelBot::playOn);
}

bool LevelBot::isKnownMode(const std::string& m) {
    return m == "win" || m == "hit-person" || m == "empty-magazine" || m == "wait" || m == "fall";
}

namespace {
// A decoy is recognised by the root tag of its broken template, not by its own tag, so it can be
// told apart before it is hit.
bool isDecoy(const HealthController& h) {
    const Template* broken = h.PrefabObject.get();
    return broken && broken->root.value("tag", std::string()) == "fall";
}
// Rough size of an object from its scale (the level primitives are unit sized).
float sizeOf(const SceneObject& o) {
    const Vec3 s = o.lossyScale();
    // Half the smallest side keeps the radius inside the shape: a scale of (2, 1, 4) gives 0.5.
    return 0.5f * std::min({s.x, s.y, s.z});
}
}  // namespace

bool LevelBot::pickAim(Vec3& point, float& radius) {
    const GamePlay* level = GamePlay::instance.get();
    SceneObject* levelObject = level ? level->currentLevelObject() : nullptr;
    const AimRig* rig = rig_.get();
    if (!levelObject || !rig) return false;
    const Vec3 eye = rig->object().position();
    if (mode == "empty-magazine") {
        // The point moves with the eye, so its direction is constant. The radius of 1 with the
        // default tolerance of 0.35 lets the bot fire within 0.35 radians, about 20 degrees.
        point = eye + Vec3{0, 40, 100};
        radius = 1;
        return true;
    }
    if (mode == "hit-person") {
        // The person must be the level object's first child; reordering the children would make
        // this mode aim at something else.
        SceneObject* person = levelObject->child(0);
        if (!person || !person->activeInHierarchy()) return false;
        point = person->transformPoint(Vec3{0, 1.1f, 0});
        // Size over distance approximates the angle in radians: at distance 10 the radius is 0.02,
        // so the default tolerance needs an error of at most 0.007. The floor of 0.1 prevents a
        // division by zero.
        radius = 0.2f / std::max(glm::length(point - eye), 0.1f);
        return true;
    }
    if (mode != "win" && mode != "fall") return false;
    const HealthController* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const HealthController* h : levelObject->getComponentsInChildren<HealthController>()) {
        // In "fall" mode this leaves only decoys, in "win" mode only the others. Broken targets
        // are skipped because they stay in the scene until the frame ends, and the bot would keep
        // shooting at them.
        if (h->broken() || isDecoy(*h) != (mode == "fall")) continue;
        const float d = glm::length(h->object().position() - eye);
        if (d < bestDistance) bestDistance = d, best = h;
    }
    if (!best) return false;
    point = best->object().position();
    radius = sizeOf(best->object()) / std::max(bestDistance, 0.1f);
    return true;
}

bool LevelBot::outcomeMatches() const {
    const GamePlay* level = GamePlay::instance.get();
    if (!level) return false;
    if (mode == "win") return level->outcome() == GamePlay::Outcome::Completed;
    if (mode == "wait") return level->outcome() == GamePlay::Outcome::TimedOut;
    // The modes "hit-person", "empty-magazine" and "fall" all aim for a failed level.
    return level->outcome() == GamePlay::Outcome::Failed;
}

void LevelBot::stopPlaying() {
    Input& input = Input::of(world());
    input.feedAxis("Mouse X", 0);
    input.feedAxis("Mouse Y", 0);
    // The release is fed only if the bot itself holds the button, so scripted presses during a
    // playOn run are not cancelled.
    if (fireHeld_) input.feedKey("Mouse0", false);
    fireHeld_ = false;
}

void LevelBot::finish() {
    // Makes later onFrame calls return at once, so the outcome is judged and reported a single
    // time.
    finished_ = true;
    stopPlaying();
    if (outcomeMatches()) {
        if (!playOn) world().requestQuit(0);
        return;
    }
    const GamePlay* level = GamePlay::instance.get();
    // Indexed by the numeric value of GamePlay::Outcome, so the order here must follow that enum.
    const char* names[] = {"none", "completed", "failed", "timed out"};
    logError("LevelBot: mode ", mode, " ended with the level ",
             level ? names[static_cast<int>(level->outcome())] : "missing");
    wrongOutcome = true;
    if (!playOn) world().requestQuit(1);
}

void LevelBot::onFrame() {
    if (finished_) return;
    Input& input = Input::of(world());
    if (!rig_) rig_ = world().findComponent<AimRig>();
    if (!rifle_) rifle_ = world().findComponent<WeaponScript>();
    const GamePlay* level = GamePlay::instance.get();
    const double now = time().time;
    if (level && level->decided()) {
        // Playing ends with the decision; the run (without playOn) once its dialog has shown a moment.
        if (playOn) return finish();
        stopPlaying();
        // A negative endAt_ means the dialog has not been seen yet. The time is set once: a dialog
        // first seen at 12.0 with a delay of 0.5 ends the run at the first frame from 12.5 on.
        if (endAt_ < 0 && level->outcomeShown()) endAt_ = now + endDelay;
        if (endAt_ >= 0 && now >= endAt_) finish();
        return;
    }
    // A shot is a press in one frame and a release in the next; without the release the following
    // shot would not be a new press.
    if (fireHeld_) {
        input.feedKey("Mouse0", false);
        fireHeld_ = false;
    }
    Vec3 point;
    float radius = 0;
    AimRig* rig = rig_.get();
    WeaponScript* rifle = rifle_.get();
    // With no target, rig or rifle, no turn is fed and the search repeats next frame.
    if (!rig || !rifle || !pickAim(point, radius)) {
        input.feedAxis("Mouse X", 0);
        input.feedAxis("Mouse Y", 0);
        return;
    }
    const Vec2 turn = rig->turnTowards(point);
    const Vec2 axes = rig->axisFor(turn);
    input.feedAxis("Mouse X", axes.x);
    input.feedAxis("Mouse Y", axes.y);
    // Fire when the rig already points at the target (the turn fed now lands next frame).
    const Vec3 dir = glm::normalize(point - rig->object().position());
    // Rounding can push the dot product just past 1, where acos gives NaN; the comparison below
    // would then be false and the shot withheld.
    const float error = std::acos(std::clamp(glm::dot(rig->object().forward(), dir), -1.0f, 1.0f));
    const bool wantsShot = mode != "wait" && rifle->mag >= 1 && now >= nextShotAt_;
    if (wantsShot && error <= radius * aimTolerance) {
        input.feedKey("Mouse0", true);
        fireHeld_ = true;
        ++shotsFired;
        // The slower limit wins: a spacing of 0.5 with a rof of 0.8 puts the next shot 0.8 after
        // this one.
        nextShotAt_ = now + std::max(shotSpacing, rifle->rof);
    }
}

bool attachLevelBot(World& world, const std::string& mode, bool playOn) {
    if (!LevelBot::isKnownMode(mode)) {
        logError("LevelBot: unknown mode ", mode);
        return false;
    }
    if (!GamePlay::instance) {
        logError("LevelBot: the scene has no level to play");
        return false;
    }
    SceneObject* o = world.createObject("LevelBot");
    // Kept inactive while it is set up, so the bot does not start playing with the default mode.
    o->setActive(false);
    LevelBot* bot = o->addComponent<LevelBot>();
    bot->mode = mode;
    bot->playOn = playOn;
    // The flag is static and outlives a bot, so a result left by an earlier one is cleared here.
    LevelBot::wrongOutcome = false;
    o->setActive(true);
    return true;
}

}  // namespace quorvel
