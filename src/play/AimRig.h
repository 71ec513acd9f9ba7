#pragma once
// AimRig: turns the rifle's camera rig from "Mouse X"/"Mouse Y" (mouse, the
// touch look area or scripted input), within the level's yaw and pitch limits,
// and slower while the rifle is zoomed. See docs/aiming.md.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

class WeaponScript;

class AimRig : public Component {
    QUORVEL_COMPONENT(AimRig, Component)
public:
    // Degrees turned per unit of axis value in one frame.
    float sensitivity = 1;
    // Share of the turn while zoomed (the rifle's `aiming`).
    float zoomedFactor = 0.4f;
    Ref<WeaponScript> rifle;
    // Per level (element i for level i + 1): allowed yaw and pitch, in degrees
    // from the rig's starting heading, as [min, max]. Levels past the list use
    // the last entry; an empty list means the default limits.
    std::vector<Vec2> yawLimits;
    std::vector<Vec2> pitchLimits;
    Vec2 defaultYawLimit{-45, 45};
    Vec2 defaultPitchLimit{-25, 25};
    // Current turn from the starting heading (positive pitch looks down).
    float yaw = 0;
    float pitch = 0;

    void onStart() override;
    void onFrame() override;

    // The limits in force for the level being played.
    Vec2 yawLimit() const;
    Vec2 pitchLimit() const;
    // The turn (yaw, pitch) that points the rig's forward axis at `worldPoint`.
    Vec2 turnTowards(const Vec3& worldPoint) const;
    // Axis values ("Mouse X", "Mouse Y") that would apply `turn` in one frame now.
    Vec2 axisFor(const Vec2& turn) const;

private:
    void apply();
    int levelIndex() const;
    Quat base_{1, 0, 0, 0};
    bool started_ = false;
};

}  // namespace quorvel
