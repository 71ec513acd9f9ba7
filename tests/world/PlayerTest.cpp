// The village player on foot, in doorways, at walls, in water and with the dog.
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/AnimalSounds.h"
#include "world/CharacterFixture.h"
#include "world/DogControl.h"
#include "world/DoorControl.h"
#include "world/HorseControl.h"
#include "world/LocomotionPlayer.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Puts a player through walking, a doorway, a vault, swimming and calling a dog by feeding input,
// stepping frames and reading his fields, animator and position. Fed input holds until it is fed
// again. Order within a frame matters to the step counts: physics runs before the player's own
// frame, so what he decides in one frame reaches the animator in the next. yawOf takes the heading
// from the forward vector, with 0 along +Z and 90 along +X; as it ranges from -180 to 180, a half
// turn can read with either sign.
float yawOf(const SceneObject* o) {
    const Vec3 f = o->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Makes a volume that reports overlaps but blocks nothing. The tag tells the player what he has
// entered: "doorway" or "underWater" in these tests. The size is that of the whole box, centred on
// `at`.
SceneObject* trigger(TestWorld& t, const char* name, const char* tag, Vec3 at, Vec3 size) {
    SceneObject* o = t.create(name);
    o->setTag(tag);
    o->setPosition(at);
    auto* box = o->addComponent<BoxShape>();
    box->size = size;
    box->isTrigger = true;
    return o;
}

TEST(Player, WalksByRootMotionTowardTheCameraHeadingAndWritesItsParameters) {
    TestWorld t;
    ground(t, 40, false);
    PlayerRig p = playerRig(t, Vec3(0, 0, 0));
    p.camera->setEuler(Vec3(20, 90, 0));  // looking down a little, toward +X
    t.input().feedAxis("Vertical", 1);
    t.input().feedAxis("Horizontal", 0.5f);
    t.input().feedAxis("Mouse X", 1);
    t.step(2, kDt);  // the first frame's physics step comes before the player's first frame
    EXPECT_FLOAT_EQ(p.player->_speed, 1);
    EXPECT_FLOAT_EQ(p.player->_strafe, 0.5f);
    EXPECT_FLOAT_EQ(p.animator->getFloat("Speed"), 1);
    EXPECT_FLOAT_EQ(p.animator->getFloat("Strafe"), 0.5f);
    // This is read while the damping has barely begun; after the 3 s run, ten times the damping
    // time, the value has all but reached the 1 that was fed.
    const float damped = p.animator->getFloat("mouseX");
    EXPECT_GT(damped, 0);
    EXPECT_LT(damped, 0.2f) << "mouseX follows with a 0.3 s damping";
    t.input().feedKey("LeftShift", true);
    t.run(3, kDt);
    EXPECT_TRUE(p.animator->getBool("Run"));
    EXPECT_NEAR(yawOf(p.object), 90, 1) << "the heading follows the camera, yaw only";
    EXPECT_NEAR(eulerFromQuat(p.object->rotation()).x, 0, 1e-3) << "no pitch taken from the camera";
    // At 1.5 units/s three seconds cover at most about 4.5 units. The bound of 2.5 leaves room for
    // the part of the walk spent turning from +Z to +X.
    EXPECT_GT(p.object->position().x, 2.5f) << "root motion carried it toward the camera's heading";
    EXPECT_NEAR(p.object->position().y, 0, 0.05f);
    EXPECT_GT(p.animator->getFloat("mouseX"), 0.95f);
}

TEST(Player, ADoorwayTeleportsOnceWithItsLightingAndEOutsideSkipsTheFrame) {
    TestWorld t;
    ground(t, 40, false);
    PlayerRig p = playerRig(t, Vec3(0, 0, 0));
    SceneObject* arrival = t.create("Arrival");
    arrival->setPosition(Vec3(20, 0, 20));
    arrival->setEuler(Vec3(0, 180, 0));
    SceneObject* door = trigger(t, "Doorway", "doorway", Vec3(0, 1, 0), Vec3(1.6f, 2, 1));
    auto* control = door->addComponent<DoorControl>();
    control->teleportTo = Ref<SceneObject>(arrival);
    control->AmbIntens = 0.45f;
    control->ReflIntens = 0.3f;
    // The volume surrounds the player's starting place, and these steps let physics report the
    // overlap before E is pressed.
    t.step(3, kDt);
    ASSERT_TRUE(p.player->atDoor);
    t.input().feedKey("E", true);
    t.step(1, kDt);
    EXPECT_NEAR(glm::distance(p.object->position(), arrival->position()), 0, 0.01f);
    EXPECT_NEAR(std::abs(yawOf(p.object)), 180, 1);
    EXPECT_FLOAT_EQ(SceneSettings::of(t.world()).ambientIntensity, 0.45f);
    EXPECT_FLOAT_EQ(SceneSettings::of(t.world()).reflectionIntensity, 0.3f);
    // The door is dropped in the same frame as the teleport, while `atDoor` waits for physics to
    // report that the player has left the volume.
    EXPECT_FALSE(p.player->currentDoor);
    t.step(3, kDt);
    EXPECT_FALSE(p.player->atDoor) << "leaving the trigger clears the flag";

    // E outside a doorway ends that frame before the probes: the horse ahead is mounted one frame later.
    t.input().feedKey("E", false);
    // A frame with E released is needed for the next feed to count as a new press.
    t.step(1, kDt);
    // The player's heading follows the camera, so without this he would turn away from the horse
    // placed ahead of him.
    p.camera->setRotation(p.object->rotation());  // keep facing the way the door turned it
    HorseRig h = horseRig(t, p.object->position() + p.object->forward() * 2.0f);
    t.step(1, kDt);
    t.input().feedKey("E", true);
    t.step(1, kDt);
    EXPECT_FALSE(p.player->ridingHorse) << "the frame E went down outside a doorway skips the probe";
    t.step(1, kDt);
    EXPECT_TRUE(p.player->ridingHorse);
    EXPECT_EQ(p.player->currentHorse.get(), h.object);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST(Player, AWallAheadVaultsOnlyOnTheFrameJumpWentDown) {
    TestWorld t;
    ground(t, 40, false);
    PlayerRig p = playerRig(t, Vec3(0, 0, 0));
    SceneObject* wall = t.create("Wall");
    wall->setTag("wall");
    wall->setPosition(Vec3(0, 0.55f, 0.9f));
    // The wall reaches from the ground to 1.1, with its near face 0.8 ahead of the player.
    wall->addComponent<BoxShape>()->size = Vec3(2.1f, 1.1f, 0.2f);
    t.step(2, kDt);
    t.input().feedButton("Jump", true);
    t.step(1, kDt);
    EXPECT_TRUE(p.player->_jumpOverObstcle);
    t.step(1, kDt);  // still held, no new press
    EXPECT_FALSE(p.player->_jumpOverObstcle);
    EXPECT_TRUE(p.animator->getBool("JumpOverObstcle")) << "the step between the two frames wrote it";
    // The animator's parameter trails the field by one frame, so it falls only now, although the
    // field was already false a frame ago.
    t.step(1, kDt);
    EXPECT_FALSE(p.animator->getBool("JumpOverObstcle"));
    // Without a wall ahead the flag keeps its value until TurnOnCollider clears it.
    p.player->_jumpOverObstcle = true;
    wall->setActive(false);
    t.step(5, kDt);
    EXPECT_TRUE(p.player->_jumpOverObstcle);
    p.player->TurnOnCollider();
    EXPECT_FALSE(p.player->_jumpOverObstcle);
}

TEST(Player, SwimsWithRootMotionOffRisesToEightAndSinksEachStep) {
    TestWorld t;
    ground(t, 40, false);
    PlayerRig p = playerRig(t, Vec3(0, 5, 0));
    SceneObject* pool = t.create("Pool");
    pool->setPosition(Vec3(0, 0, 0));
    pool->addComponent<BoxShape>()->size = Vec3(40, 0.2f, 40);  // the lake bed
    // At 0.2 thick and centred on 4.9, the bed has its top at y = 5, right under the player's
    // feet.
    pool->setPosition(Vec3(0, 4.9f, 0));
    // The water reaches from y = 4 to 9, so the player is inside it both on the bed and at the
    // height limit of 8.
    trigger(t, "Water", "underWater", Vec3(0, 6.5f, 0), Vec3(40, 5, 40));
    t.step(2, kDt);
    ASSERT_TRUE(p.player->swimming);
    EXPECT_FALSE(p.animator->applyRootMotion);
    EXPECT_TRUE(p.animator->getBool("swimming"));
    t.input().feedButton("Jump", true);
    t.input().feedAxis("Vertical", 1);
    const float startZ = p.object->position().z;
    // A frame rises 0.1 and sinks 0.08. Over 200 frames the net 0.02 would carry him from 5 to 9,
    // so the limit at 8 is reached before the run ends.
    t.run(4, kDt);  // a net rise of 0.02 a frame from 5
    const float y = p.object->position().y;
    // Rise gravity / 2 = 5 units/s, clamped at 8, then the sink of 20 × gravity × dt² per frame.
    EXPECT_LE(y, 8.0f);
    // The sink is applied after the clamp: 20 × 10 × 0.02² = 0.08, which leaves him at 7.92 and
    // not at 8.
    EXPECT_NEAR(y, 8 - 20 * 10 * kDt * kDt, 1e-3);
    EXPECT_NEAR(p.object->position().z - startZ, 2 * 4, 0.1) << "2 units/s ahead by the Vertical axis, no root motion";
    // Without Jump it sinks to the bed.
    t.input().feedButton("Jump", false);
    // At 0.08 a frame the 2.9 units down to the bed take about 0.75 s, so he has long come to rest
    // when this run ends.
    t.run(3, kDt);
    EXPECT_LT(p.object->position().y, 5.3f);
}

TEST(Player, LeavingTheWaterSwitchesRootMotionBackOn) {
    TestWorld t;
    ground(t, 40, false);
    PlayerRig p = playerRig(t, Vec3(0, 0, 0));
    SceneObject* water = trigger(t, "Water", "underWater", Vec3(0, 1, 0), Vec3(4, 2, 4));
    t.step(2, kDt);
    ASSERT_TRUE(p.player->swimming);
    // The water is moved away instead of the player, so nothing but the end of the overlap can
    // change his state.
    water->setPosition(Vec3(100, 1, 0));
    t.step(2, kDt);
    EXPECT_FALSE(p.player->swimming);
    EXPECT_TRUE(p.animator->applyRootMotion);
}

TEST(Player, CallsTheDogItLooksAtWithEHeld) {
    TestWorld t;
    ground(t, 40, true);
    playerRig(t, Vec3(0, 0, 0));
    SceneObject* dog = t.create("dog");
    dog->setPosition(Vec3(0, 0, 2));
    auto* capsule = dog->addComponent<CharacterMover>();
    capsule->height = 0.7f;
    capsule->radius = 0.25f;
    // A height of 0.7 centred on 0.9 puts the capsule between 0.55 and 1.25 above the ground.
    capsule->center = Vec3(0, 0.9f, 0);
    dog->addComponent<NavAgent>();
    auto* control = dog->addComponent<DogControl>();
    dog->addComponent<AudioSource>();
    auto* calls = dog->addComponent<AnimalSounds>();
    calls->sounds = {audioClip("bark0"), audioClip("bark1"), audioClip("bark2")};
    // Equal limits leave no chance in the interval, and 100 s is far longer than the test, so a
    // bark heard here comes from the call and not from the dog's own timer.
    calls->minTime = calls->maxTime = 100;
    t.step(2, kDt);
    SoundLog sounds(t.world());
    // Setting `idling` by hand gives the call something to end; it must still be true after the
    // frame on which E goes down.
    control->idling = true;
    t.input().feedKey("E", true);
    t.step(1, kDt);  // E went down outside a doorway: nothing this frame
    EXPECT_TRUE(control->idling);
    t.step(1, kDt);
    EXPECT_EQ(control->state, DogControl::State::Follow) << "the dog's routine saw the call this frame";
    EXPECT_FALSE(sounds.entries.empty()) << "the call barks";
}

}  // namespace
