#pragma once
// MouseOrbitImproved: the village camera. It orbits a point on the player by
// the "Mouse X"/"Mouse Y" axes within pitch limits, pulls in before walls
// between it and that point, and switches the fog while the player swims.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel {

class LocomotionPlayer;

class MouseOrbitImproved : public Component {
    QUORVEL_COMPONENT(MouseOrbitImproved, Component)
public:
    Ref<SceneObject> PlayerCamTarget;
    Ref<SceneObject> target;  // PlayerCamTarget, refreshed every frame
    Ref<SceneObject> camOrigin;
    Vec3 wallHitPos{0};
    float tempDist = 0;
    float distance = 5;
    float xSpeed = 120;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float xMinLimit = -30;
    float xMaxLimit = 50;
    float distanceMin = 5;
    float distanceMax = 15;
    Colour underWater{0};
    Colour aboveWater{0};
    Colour CurrentColor{0};
    float x = 0;  // yaw, degrees
    float y = 0;  // pitch, degrees
    Ref<SceneObject> objPlayer;
    Ref<LocomotionPlayer> PlayerControlScr;

    // At or below this height a swimmer sees the underwater fog.
    static constexpr float kUnderwaterHeight = 7.2f;

    static float ClampAngle(float angle, float min, float max);

    void onStart() override;
    void onFrame() override;
    void onAfterFrame() override;

private:
    void pullIn(const Vec3& to, float dt);
    void fog(float dt);
};

}  // namespace quorvel
