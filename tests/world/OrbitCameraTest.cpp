// The orbit camera: easing out and pulling in, pitch limits, the swimmer's fog.
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "world/CharacterFixture.h"
#include "world/LocomotionPlayer.h"
#include "world/MouseOrbitImproved.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the orbit camera around a player and checks its distance, its angles and the fog it sets
// for a swimmer. Orbit hangs the aim point 1.6 above the player's feet as his child, so the target
// follows him. The camera's angles are set before the orbit component is added, because it takes
// its starting pitch from them. The two fog colours are set far apart so that a blend toward one
// cannot pass for the other.
struct Orbit {
    TestWorld t;
    PlayerRig p;
    SceneObject* aim;
    MouseOrbitImproved* orbit;
    explicit Orbit(Vec3 at, Vec3 cameraEuler = Vec3(10, 0, 0))
        : p((ground(t, 200, false), playerRig(t, at))) {
        aim = t.create("CamTarget", p.object);
        aim->setLocalPosition(Vec3(0, 1.6f, 0));
        p.camera->setEuler(cameraEuler);
        orbit = p.camera->addComponent<MouseOrbitImproved>();
        orbit->PlayerCamTarget = Ref<SceneObject>(aim);
        orbit->underWater = Colour(0, 0.2f, 0.4f, 1);
        orbit->aboveWater = Colour(0.7f, 0.8f, 0.9f, 1);
    }
};

TEST(OrbitCamera, EasesOutToItsLongestDistanceFarFromTheOriginAndOrbitsTheTarget) {
    // The player stands about 141 units from the origin, so a distance measured to the origin
    // instead of the target would be far from the 15 expected.
    Orbit o(Vec3(100, 0, 100));
    o.t.step(1, kDt);
    EXPECT_TRUE(o.t.input().cursorLocked());
    o.t.run(4, kDt);
    EXPECT_NEAR(o.orbit->distance, 15, 0.05f) << "no wall: the distance eases out to distanceMax, not to the origin's";
    EXPECT_NEAR(glm::distance(o.p.camera->position(), o.aim->position()), o.orbit->distance, 1e-3);
    // Mouse X turns the yaw by xSpeed × distance × 0.02 per frame.
    const float x0 = o.orbit->x;
    o.t.input().feedAxis("Mouse X", 0.01f);
    // The feed gives 0.01 × 120 × 15 × 0.02 = 0.36 in this one frame.
    o.t.step(1, kDt);
    EXPECT_NEAR(o.orbit->x - x0, 0.01f * 120 * 15 * 0.02f, 0.02f);
}

TEST(OrbitCamera, PullsInBeforeAWallButNotBeforeThePlayersOwnCapsule) {
    Orbit o(Vec3(0, 0, 0));
    // The first run has no wall, so the camera reaches its full 15 and the later, shorter distance
    // can only come from the wall.
    o.t.run(4, kDt);
    EXPECT_NEAR(o.orbit->distance, 15, 0.05f) << "its own capsule is no wall";
    SceneObject* wall = o.t.create("Wall");
    wall->setPosition(Vec3(0, 2, -9));
    wall->addComponent<BoxShape>()->size = Vec3(20, 8, 0.5f);
    o.t.run(3, kDt);
    // The line from the camera meets the wall's far face (z = -9.25) on a 10-degree slope: 9.39 from the
    // target. Standing on that face the line starts inside the wall and misses, so it hovers just past it.
    EXPECT_GT(o.orbit->distance, 9.2f);
    EXPECT_LT(o.orbit->distance, 10.2f) << "from the target to the hit";
    // The far face is now at z = -2.25, about 2.3 from the target along the slope. That is below
    // the minimum of 5, so the minimum wins and the camera stays beyond the wall.
    wall->setPosition(Vec3(0, 2, -2));
    o.t.run(3, kDt);
    EXPECT_NEAR(o.orbit->distance, 5, 0.05f) << "never closer than distanceMin";
}

TEST(OrbitCamera, PitchStopsAtItsLimitsAndTheStartPitchReadsSigned) {
    Orbit up(Vec3(0, 0, 0), Vec3(-10, 0, 0));
    up.t.step(1, kDt);
    EXPECT_NEAR(up.orbit->y, -10, 1e-3) << "a camera tilted up starts at -10, not at 350";
    // Mouse Y is subtracted from the pitch: a feed of -1 drives it up to 80, and +1 down to -20.
    up.t.input().feedAxis("Mouse Y", -1);
    up.t.run(2, kDt);
    EXPECT_FLOAT_EQ(up.orbit->y, 80);
    up.t.input().feedAxis("Mouse Y", 1);
    up.t.run(2, kDt);
    EXPECT_FLOAT_EQ(up.orbit->y, -20);
    // The first two cases have limits too wide to matter, so they show the wrapping alone: -800
    // needs 360 added twice to reach -80, and one turn would leave -440. The last two need no
    // wrapping and show the limits alone.
    const struct {
        float angle, min, max, want;
    } cases[] = {{-800, -1000, 1000, -80}, {800, -1000, 1000, 80}, {30, -20, 80, 30}, {100, -20, 80, 80}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MouseOrbitImproved::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST(OrbitCamera, ASwimmerSwitchesTheFogByHeightAndLeavingKeepsIt) {
    Orbit o(Vec3(0, 6, 0));
    o.t.step(2, kDt);
    // This is a reference into the world's settings, so the checks below read what the camera
    // writes there.
    Fog& fog = SceneSettings::of(o.t.world()).fog;
    fog.start = 40;
    fog.end = 180;
    o.p.player->swimming = true;
    // `swimming` is set by hand, with no water volume in the scene. The run is 2 s long so that
    // the colour has time to come within 0.01 of its goal.
    o.t.run(2, kDt);
    EXPECT_FLOAT_EQ(fog.start, 5);
    EXPECT_FLOAT_EQ(fog.end, 15);
    EXPECT_NEAR(glm::distance(fog.colour, o.orbit->underWater), 0, 0.01f);
    o.p.object->setPosition(Vec3(0, 7.9f, 0));
    o.p.mover->teleport(Vec3(0, 7.9f, 0));
    o.t.step(1, kDt);
    EXPECT_FLOAT_EQ(fog.start, 40);
    EXPECT_FLOAT_EQ(fog.end, 180);
    o.p.player->swimming = false;
    o.p.object->setPosition(Vec3(0, 0, 0));
    o.t.step(1, kDt);
    o.p.player->swimming = false;
    // A copy, not a reference, so the later comparison is with the colour at this moment.
    const Colour kept = fog.colour;
    o.t.run(1, kDt);
    EXPECT_EQ(fog.colour, kept) << "out of the water the fog stays as it was";
}

}  // namespace
