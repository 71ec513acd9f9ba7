/*
 * Orbits the camera around a target by mouse, draws it closer when something blocks the view and
 * tints the fog while the player swims. onFrame copies the target, and onAfterFrame does the rest
 * in order: pullIn settles the distance from the camera's previous position, then the mouse
 * changes the angles, then both give the new pose. x holds the turn around the vertical axis and y
 * the tilt, both in degrees.
 */
#include "world/MouseOrbitImproved.h"

#include <algorithm>

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/CharacterSteps.h"
#include "world/LocomotionPlayer.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(MouseOrbitImproved)

void MouseOrbitImproved::describe(TypeBuilder<MouseOrbitImproved>& t) {
    t.field("PlayerCamTarget", &MouseOrbitImproved::PlayerCamTarget)
        .field("target", &MouseOrbitImproved::target)
        .field("camOrigin", &MouseOrbitImproved::camOrigin)
        .field("wallHitPos", &MouseOrbitImproved::wallHitPos)
        .field("tempDist", &MouseOrbitImproved::tempDist)
        .field("distance", &MouseOrbitImproved::distance)
        .field("xSpeed", &MouseOrbitImproved::xSpeed)
        .field("ySpeed", &MouseOrbitImproved::ySpeed)
        .field("yMinLimit", &MouseOrbitImproved::yMinLimit)
        .field("yMaxLimit", &MouseOrbitImproved::yMaxLimit)
        .field("xMinLimit", &MouseOrbitImproved::xMinLimit)
        .field("xMaxLimit", &MouseOrbitImproved::xMaxLimit)
        .field("distanceMin", &MouseOrbitImproved::distanceMin)
        .field("distanceMax", &MouseOrbitImproved::distanceMax)
        .field("underWater", &MouseOrbitImproved::underWater)
        .field("aboveWater", &MouseOrbitImproved::aboveWater)
        .field("CurrentColor", &MouseOrbitImproved::CurrentColor)
        .field("x", &MouseOrbitImproved::x)
        .field("y", &MouseOrbitImproved::y)
        .field("objPlayer", &MouseOrbitImproved::objPlayer)
        .field("PlayerControlScr", &MouseOrbitImproved::PlayerControlScr);
    // Reversed tilt limits matter because ClampAngle passes them to std::clamp, whose result is
    // undefined when the lower bound is above the upper.
    t.check([](const MouseOrbitImproved& m, CheckContext& ctx) {
        if (m.yMinLimit > m.yMaxLimit)
            ctx.error("yMinLimit: " + logText(m.yMinLimit) + " is above yMaxLimit " + logText(m.yMaxLimit));
        if (m.distanceMin > m.distanceMax)
            ctx.error("distanceMin: " + logText(m.distanceMin) + " is above distanceMax " + logText(m.distanceMax));
        if (!m.PlayerCamTarget) ctx.error("PlayerCamTarget: not set; the camera has nothing to orbit");
    });
}

// Takes off at most one span of 720 degrees before limiting: 730 becomes 10, and -730 becomes -10.
// min must not exceed max.
float MouseOrbitImproved::ClampAngle(float angle, float min, float max) {
    if (angle < -720) angle += 720;
    if (angle > 720) angle -= 720;
    return std::clamp(angle, min, max);
}

void MouseOrbitImproved::onStart() {
    SceneObject* player = world().findWithTag("Player");
    objPlayer = Ref<SceneObject>(player);
    PlayerControlScr = Ref<LocomotionPlayer>(player ? player->getComponent<LocomotionPlayer>() : nullptr);
    Input::of(world()).setCursorLocked(true);
    const Vec3 angles = eulerFromQuat(object().rotation());
    x = angles.y;
    // Read as (-180, 180]: a camera tilted up by 10 degrees starts at -10, not 350 (clamped to 80).
    y = signedDegrees(angles.x);
}

// Copied each frame, so a new PlayerCamTarget takes effect in the same frame's onAfterFrame.
void MouseOrbitImproved::onFrame() { target = PlayerCamTarget; }

void MouseOrbitImproved::onAfterFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const float dt = time().delta;
    const Vec3 to = t->position();
    pullIn(to, dt);
    fog(dt);
    const Input& in = Input::of(world());
    // The turn is scaled by distance, so a camera drawn close turns more slowly. With xSpeed 100,
    // distance 5 and an axis value of 0.5 it adds 5 degrees. x has no limits, unlike y.
    x += in.axis("Mouse X") * xSpeed * distance * 0.02f;
    y -= in.axis("Mouse Y") * ySpeed * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quat rotation = quatFromEuler(Vec3(y, x, 0));
    object().setRotation(rotation);
    // Steps back from the target along the camera's own view axis, which keeps the target in the
    // centre at any angle.
    object().setPosition(to + rotation * Vec3(0, 0, -distance));
}

void MouseOrbitImproved::pullIn(const Vec3& to, float dt) {
    // The player's own capsule is no wall: its layer is left out of the cast.
    std::uint32_t mask = kDefaultRaycastLayers;
    if (const SceneObject* p = objPlayer.get()) mask &= ~(1u << p->layer());
    const auto hit = PhysicsWorld::of(world()).linecast(object().position(), to, mask);
    // Measured from the target to what stands in between; nothing in between lets it ease out.
    if (hit) {
        wallHitPos = hit->point;
        tempDist = glm::distance(to, wallHitPos);
    } else {
        tempDist = distanceMax;
    }
    // The lower bound is the smaller of the two limits, so the clamp stays valid even if they are
    // reversed: 6 and 4 give the range 4 to 4. With limits 3 and 10, an obstacle 2 units from the
    // target gives 3.
    tempDist = std::clamp(tempDist, std::min(distanceMin, distanceMax), distanceMax);
    // Closes a share of the gap per frame: at 0.02 s the share is 0.1, so going from 10 toward 5
    // gives 9.5. The clamp prevents overshooting on long frames.
    distance = glm::mix(distance, tempDist, std::clamp(5 * dt, 0.0f, 1.0f));
}

// Acts only while the player swims and otherwise leaves the scene's fog as it is. The fog range
// switches at once at kUnderwaterHeight, whereas the colour blends from CurrentColor, which
// carries the progress from frame to frame.
void MouseOrbitImproved::fog(float dt) {
    const LocomotionPlayer* p = PlayerControlScr.get();
    if (!p || !p->swimming) return;
    Fog& f = SceneSettings::of(world()).fog;
    const bool below = p->object().position().y <= kUnderwaterHeight;
    f.start = below ? 5.0f : 40.0f;
    f.end = below ? 15.0f : 180.0f;
    CurrentColor = glm::mix(CurrentColor, below ? underWater : aboveWater, std::clamp(5 * dt, 0.0f, 1.0f));
    f.colour = CurrentColor;
}

}  // namespace quorvel
