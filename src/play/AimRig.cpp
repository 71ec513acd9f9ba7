/*
 * Adds up pointer axis movement into a yaw and pitch in degrees, clamps them to the limits of the
 * level being played and writes them as a local rotation on top of the heading captured at start.
 * onFrame leads into apply, but only once onStart has stored that heading. turnTowards and axisFor
 * run the mapping backwards, from a world point to a turn and from a turn to axis values, so a
 * caller can aim through input.
 */
#include "play/AimRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "play/GamePlay.h"
#include "play/SceneLookup.h"
#include "play/WeaponScript.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AimRig)

void AimRig::describe(TypeBuilder<AimRig>& t) {
    t.field("sensitivity", &AimRig::sensitivity)
        .field("zoomedFactor", &AimRig::zoomedFactor)
        .field("rifle", &AimRig::rifle)
        .field("yawLimits", &AimRig::yawLimits)
        .field("pitchLimits", &AimRig::pitchLimits)
        .field("defaultYawLimit", &AimRig::defaultYawLimit)
        .field("defaultPitchLimit", &AimRig::defaultPitchLimit)
        .field("yaw", &AimRig::yaw)
        .field("pitch", &AimRig::pitch);
    t.check([](const AimRig& r, CheckContext& ctx) {
        // Written as a negation so that NaN fails too. Both values must stay above 0 because
        // axisFor divides by their product.
        if (!(r.sensitivity > 0)) ctx.error("AimRig.sensitivity must be above 0");
        if (!(r.zoomedFactor > 0 && r.zoomedFactor <= 1)) ctx.error("AimRig.zoomedFactor must lie in (0, 1]");
        auto ordered = [&](const char* name, const std::vector<Vec2>& list) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].x > list[i].y) ctx.error(formatText("AimRig.{}[{}]: min {} above max {}", name, i, list[i].x, list[i].y));
        };
        ordered("yawLimits", r.yawLimits);
        ordered("pitchLimits", r.pitchLimits);
        if (const GamePlay* g = findInBuiltScene<GamePlay>(r.world())) {
            if (!r.yawLimits.empty() && r.yawLimits.size() != g->PrefabsLevel.size())
                ctx.error(formatText("AimRig.yawLimits has {} entries for {} levels", r.yawLimits.size(), g->PrefabsLevel.size()));
            if (!r.pitchLimits.empty() && r.pitchLimits.size() != g->PrefabsLevel.size())
                ctx.error(formatText("AimRig.pitchLimits has {} entries for {} levels", r.pitchLimits.size(), g->PrefabsLevel.size()));
        }
    });
}

// Finds the level by comparing object pointers with GamePlay's current level object. Without a
// controller or a current level the result is 0, so the first entry's limits apply.
int AimRig::levelIndex() const {
    const GamePlay* level = GamePlay::instance.get();
    const SceneObject* current = level ? level->currentLevelObject() : nullptr;
    if (!current) return 0;
    for (std::size_t i = 0; i < level->PrefabsLevel.size(); ++i)
        if (level->PrefabsLevel[i].get() == current) return static_cast<int>(i);
    return 0;
}

namespace {
Vec2 pick(const std::vector<Vec2>& list, int index, Vec2 fallback) {
    if (list.empty()) return fallback;
    // With 3 entries, index 5 gives min(5, 2) = 2, the last entry.
    return list[std::min(static_cast<std::size_t>(index), list.size() - 1)];
}
}  // namespace

Vec2 AimRig::yawLimit() const { return pick(yawLimits, levelIndex(), defaultYawLimit); }
Vec2 AimRig::pitchLimit() const { return pick(pitchLimits, levelIndex(), defaultPitchLimit); }

void AimRig::onStart() {
    base_ = object().localRotation();
    started_ = true;
    apply();
}

void AimRig::onFrame() {
    if (!started_) return;
    // The paused clock freezes the aim too.
    if (time().timeScale <= 0) return;
    const Input& input = Input::of(world());
    const WeaponScript* w = rifle.get();
    const float rate = sensitivity * (w && w->aiming ? zoomedFactor : 1.0f);
    yaw += input.axis("Mouse X") * rate;
    pitch -= input.axis("Mouse Y") * rate;
    apply();
}

void AimRig::apply() {
    const Vec2 yl = yawLimit(), pl = pitchLimit();
    // The stored angles are clamped, not just the rotation, so movement past a limit is not saved
    // up and turning back takes effect at once.
    yaw = std::clamp(yaw, yl.x, yl.y);
    pitch = std::clamp(pitch, pl.x, pl.y);
    object().setLocalRotation(base_ * quatFromEuler(Vec3{pitch, yaw, 0}));
}

Vec2 AimRig::turnTowards(const Vec3& worldPoint) const {
    // Direction in the frame the rig had at its start heading.
    const SceneObject* parent = object().parent();
    const Quat parentRot = parent ? parent->rotation() : Quat{1, 0, 0, 0};
    const Vec3 d = glm::inverse(parentRot * base_) * (worldPoint - object().position());
    const float len = glm::length(d);
    // A point at the rig's own position has no direction, so the current turn is returned.
    if (!(len > 1e-6f)) return {yaw, pitch};
    const float yawDeg = glm::degrees(std::atan2(d.x, d.z));
    // The clamp keeps rounding from pushing asin out of its domain. For d = (0, 1, 1) the yaw is 0
    // and the pitch is -45, which looks up. The level limits are not applied here.
    const float pitchDeg = glm::degrees(-std::asin(std::clamp(d.y / len, -1.0f, 1.0f)));
    return {yawDeg, pitchDeg};
}

Vec2 AimRig::axisFor(const Vec2& turn) const {
    const WeaponScript* w = rifle.get();
    const float rate = sensitivity * (w && w->aiming ? zoomedFactor : 1.0f);
    // Inverts the step in onFrame, including its minus sign for pitch. At sensitivity 1 and factor
    // 0.4 while zoomed, going from yaw 10 to 14 needs 4 / 0.4 = 10 units.
    return {(turn.x - yaw) / rate, -(turn.y - pitch) / rate};
}

}  // namespace quorvel
