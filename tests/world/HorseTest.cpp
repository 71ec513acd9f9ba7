// Mounting, riding and dismounting a horse; the horse's own fall.
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "world/CharacterFixture.h"
#include "world/HorseControl.h"
#include "world/LocomotionPlayer.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Takes a rider through mounting, the wait for the seat, riding and dismounting, and lets a horse
// without a rider fall. Stable puts the player at the origin facing +Z and a horse 2 units ahead,
// turned side-on by its yaw of 90, then steps twice so both are set up before a key is fed. A key
// stays as fed until it is fed again, so tests release E or F themselves. E starts the mount, the
// seat and the controls come 1.6 s later, and F detaches the rider at once but gives the collider
// back only after another 1.6 s.
struct Stable {
    TestWorld t;
    PlayerRig p;
    HorseRig h;
    Stable() : p((ground(t, 60, false), playerRig(t, Vec3(0, 0, 0)))), h(horseRig(t, Vec3(0, 0, 2), 90)) {
        t.step(2, kDt);
    }
    void press(const char* key, bool down) { t.input().feedKey(key, down); }
};

TEST(Horse, SeatsTheRider16SecondsAfterMountAndAnswersTheControls) {
    Stable s;
    s.press("E", true);
    s.t.step(1, kDt);  // E went down outside a doorway: no probe this frame
    s.t.step(1, kDt);
    ASSERT_TRUE(s.p.player->ridingHorse);
    EXPECT_TRUE(s.p.player->_getOnHorse);
    EXPECT_FALSE(s.p.mover->enabled()) << "the collider is off while mounting";
    EXPECT_FALSE(s.p.player->canRotate);
    EXPECT_NEAR(glm::distance(s.p.object->position(), s.h.mountPoint->position()), 0, 1e-3);
    // The two runs bracket the 1.6 s wait: no seat after 1.5 s, seated by 1.64 s.
    s.t.run(1.5, kDt);
    EXPECT_FALSE(s.h.horse->canControll) << "still waiting";
    EXPECT_EQ(s.p.object->parent(), nullptr);
    s.t.run(0.14, kDt);
    EXPECT_TRUE(s.h.horse->canControll);
    EXPECT_EQ(s.p.object->parent(), s.h.back);
    // The seat is 0.1 above the back bone, and the rider is now its child, so he moves with it.
    EXPECT_NEAR(glm::distance(s.p.object->position(), s.h.back->position() + Vec3(0, 0.1f, 0)), 0, 1e-3);
    EXPECT_FALSE(s.p.animator->applyRootMotion);
    EXPECT_TRUE(s.p.animator->getBool("OnHorse"));

    // Holding E while seated neither snaps the rider down nor starts another mount.
    const Vec3 seated = s.p.object->position();
    s.t.step(5, kDt);
    EXPECT_NEAR(glm::distance(s.p.object->position(), seated), 0, 1e-3);
    s.press("E", false);

    // Seated frames already set the walk speed to 3 (2 until the first controlled frame); Shift
    // makes it 8 from the next frame on; turning is 60 degrees a second.
    EXPECT_FLOAT_EQ(s.h.horse->_walkSpeed, 3);
    const Vec3 start = s.h.object->position();
    s.t.input().feedAxis("Vertical", 1);
    s.t.step(1, kDt);
    EXPECT_NEAR(glm::distance(s.h.object->position(), start), 3 * kDt, 2e-3);
    s.press("LeftShift", true);
    const Vec3 second = s.h.object->position();
    s.t.step(1, kDt);
    EXPECT_NEAR(glm::distance(s.h.object->position(), second), 3 * kDt, 2e-3) << "Shift counts from the next frame";
    const Vec3 third = s.h.object->position();
    // The frame on which Shift went down still moved at 3, that is 0.06 units; this one moves at
    // 8, or 0.16.
    s.t.step(1, kDt);
    EXPECT_NEAR(glm::distance(s.h.object->position(), third), 8 * kDt, 3e-3);
    EXPECT_TRUE(s.h.horse->_run);
    s.t.input().feedAxis("Vertical", -1);
    s.press("LeftShift", false);
    // Two frames pass before measuring, because a speed chosen in one frame moves the horse only
    // in the next. Otherwise the run speed would still show in the backward step.
    s.t.step(2, kDt);
    const Vec3 back = s.h.object->position();
    s.t.step(1, kDt);
    EXPECT_NEAR(glm::distance(s.h.object->position(), back), 1.5f * kDt, 2e-3) << "backward at half speed";
    s.t.input().feedAxis("Vertical", 0);
    s.t.input().feedAxis("Horizontal", 1);
    // The horse has not turned yet, so its yaw goes from 90 to about 150. That stays short of 180,
    // where the angle could jump to a negative value and spoil the plain difference.
    const float yaw0 = eulerFromQuat(s.h.object->rotation()).y;
    s.t.run(1, kDt);
    EXPECT_NEAR(eulerFromQuat(s.h.object->rotation()).y - yaw0, 60, 1.5);
    EXPECT_FLOAT_EQ(s.h.horse->_strafe, 1);
    EXPECT_NEAR(glm::distance(s.p.object->position(), s.h.back->position() + Vec3(0, 0.1f, 0)), 0, 1e-3)
        << "the rider moves with the back bone";
    s.t.input().feedAxis("Horizontal", 0);

    // F dismounts once: detached at once, a small step toward the mount point 1.6 s later, collider back.
    s.press("F", true);
    s.t.step(1, kDt);
    EXPECT_FALSE(s.p.player->ridingHorse);
    EXPECT_FALSE(s.h.horse->canControll);
    EXPECT_EQ(s.p.object->parent(), nullptr);
    EXPECT_TRUE(s.p.animator->applyRootMotion);
    // Both ends of the dismount step are noted now, before the wait, since the player is moved
    // only at its end.
    const Vec3 off = s.p.object->position();
    const Vec3 point = s.h.mountPoint->position();
    s.t.run(1.6, kDt);
    EXPECT_TRUE(s.p.mover->enabled());
    EXPECT_TRUE(s.p.player->canRotate);
    // 10 × 0.02 is 0.2, so the player goes a fifth of the way to the mount point and not all of
    // it.
    const Vec3 expected = glm::mix(off, point, 10 * float(kDt));
    EXPECT_NEAR(glm::distance(s.p.object->position(), expected), 0, 0.05f) << "a linear step of 10 × dt";
    EXPECT_TRUE(s.t.log().linesStartingWith("error: ").empty()) << s.t.log().joined();
}

TEST(Horse, FDuringTheMountWaitCancelsTheSeat) {
    Stable s;
    s.press("E", true);
    s.t.step(2, kDt);
    ASSERT_TRUE(s.p.player->ridingHorse);
    s.press("E", false);
    s.t.run(0.5, kDt);
    s.press("F", true);
    s.t.step(1, kDt);
    EXPECT_FALSE(s.p.player->ridingHorse);
    // The seat was due 1.6 s after the mount and F came at about 0.5 s. Two more seconds go well
    // past that moment, so a seat that was still pending would show.
    s.t.run(2, kDt);
    EXPECT_FALSE(s.h.horse->canControll) << "the pending seat never comes";
    EXPECT_EQ(s.p.object->parent(), nullptr);
    EXPECT_TRUE(s.p.mover->enabled());
}

TEST(Horse, MountingAgainDuringTheDismountWaitKeepsTheColliderOff) {
    Stable s;
    s.press("E", true);
    s.t.step(2, kDt);
    s.press("E", false);
    // 2 s is past the 1.6 s wait, so the rider is seated before F is pressed.
    s.t.run(2, kDt);
    ASSERT_TRUE(s.h.horse->canControll);
    s.press("F", true);
    s.t.step(1, kDt);
    s.press("F", false);
    s.t.run(0.5, kDt);
    // The player is turned to the horse by hand so that the probe, which looks ahead of him, meets
    // it again.
    s.p.object->setRotation(lookRotation(glm::normalize(s.h.object->position() - s.p.object->position())));
    s.press("E", true);
    s.t.step(1, kDt);  // E went down outside a doorway: no probe this frame
    s.t.step(1, kDt);
    ASSERT_TRUE(s.p.player->ridingHorse);
    s.press("E", false);
    // By now about 1.84 s have passed since F, more than the first dismount's 1.6 s, but only 1.3
    // s since the new mount. The collider has to be off at this point; a leftover dismount would
    // have switched it on under the new rider.
    s.t.run(1.3, kDt);  // the first dismount's wait is over
    EXPECT_FALSE(s.p.mover->enabled()) << "the old dismount did not switch the collider back on";
    s.t.run(0.5, kDt);
    EXPECT_TRUE(s.h.horse->canControll);
    EXPECT_EQ(s.p.object->parent(), s.h.back);
}

TEST(Horse, TheProbeCannotSwapHorsesWhileRiding) {
    Stable s;
    // The second horse stands behind the first on the player's line of sight, so the first mount
    // goes to the nearer one.
    HorseRig other = horseRig(s.t, Vec3(0, 0, 6), 0);
    s.press("E", true);
    s.t.step(2, kDt);
    ASSERT_EQ(s.p.player->currentHorse.get(), s.h.object);
    s.t.run(2, kDt);
    // Seated and facing the saddle's way; whatever the probe now meets, the horse stays.
    s.p.object->setRotation(lookRotation(glm::normalize(other.object->position() - s.p.object->position())));
    s.t.step(3, kDt);
    EXPECT_EQ(s.p.player->currentHorse.get(), s.h.object);
    // Horse and mount point belong together: had only one been swapped, the dismount would move
    // the rider toward the wrong horse.
    EXPECT_EQ(s.p.player->mountPoint.get(), s.h.mountPoint);
    EXPECT_FALSE(other.horse->canControll);
}

TEST(Horse, ItsFallEndsOnTheGroundAndNeverPassesTheCap) {
    TestWorld t;
    ground(t, 40, false);
    HorseRig standing = horseRig(t, Vec3(0, 0, 0));
    HorseRig dropped = horseRig(t, Vec3(10, 500, 0));
    // Falling 500 units within 20 s takes an average of at least 25 units/s, so the run also shows
    // that the cap leaves the fall fast enough to land.
    t.run(20, kDt);
    EXPECT_GT(standing.horse->moveDirection.y, -1) << "standing on the ground, the fall is reset";
    EXPECT_NEAR(standing.object->position().y, 0, 0.05f);
    EXPECT_FLOAT_EQ(standing.horse->_speed, 0);
    EXPECT_FLOAT_EQ(standing.horse->_strafe, 0);
    // The fall velocity is `moveDirection.y` times `speed`, so the cap is compared with the
    // product. Falling is negative, which makes the cap a lower bound.
    EXPECT_GE(dropped.horse->moveDirection.y * dropped.horse->speed, -HorseControl::kMaxFall - 1e-3f);
    EXPECT_NEAR(dropped.object->position().y, 0, 0.05f) << "it landed";
    EXPECT_GT(dropped.horse->moveDirection.y, -1) << "and its fall ended there";
}

}  // namespace

namespace {

TEST(Horse, TheProbeGoesByTheObjectsNameNotItsTag) {
    const struct {
        const char* name;
        const char* tag;
        bool mounts;
    } cases[] = {{"horse", "Untagged", true}, {"pony", "horse", false}};
    for (const auto& c : cases) {
        // The horse is built under its usual name and renamed afterwards, in a new world for each
        // case, so no mount carries over from one case to the next.
        Stable s;
        s.h.object->setName(c.name);
        s.h.object->setTag(c.tag);
        s.press("E", true);
        s.t.step(2, kDt);
        EXPECT_EQ(s.p.player->ridingHorse, c.mounts) << c.name;
    }
}

}  // namespace
