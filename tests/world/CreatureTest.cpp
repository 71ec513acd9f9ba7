// Hostile creatures: patrol, sight, attack, hits per body part and the ragdoll death.
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Shape.h"
#include "world/CharacterFixture.h"
#include "world/Enemy.h"
#include "world/EnemySences.h"
#include "world/HitDetector.h"
#include "world/LocomotionPlayer.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Drives a creature through patrol, sight, attack, wounds, rest, feeding and death, and reads the
// outcome from its fields, animator, agent and the log. Camp's members are initialised in the
// order declared: the world, then the ground and the player joined by a comma expression, then the
// creature, so the ground is there before either stands on it. Tests write the creature's fields
// directly to reach a state or hold off a timer, then step the world and check what its routines
// made of it.
struct Camp {
    TestWorld t;
    PlayerRig p;
    CreatureRig c;
    Camp(Vec3 player, Vec3 creature) : p((ground(t, 60, true), playerRig(t, player))), c(creatureRig(t, creature)) {}
    std::size_t seen() { return t.log().count("I SEE U!!!"); }
};

TEST(Creature, TwoStateRoutinesHalveTheIdleCountdown) {
    // The player stands about 70 units away, past both the 15-unit sight trigger and the 30 units
    // at which an attack is given up, so he does not disturb the countdown.
    Camp k(Vec3(50, 0, 50), Vec3(0, 0, 0));
    k.t.step(1, kDt);
    k.c.enemy->state = Enemy::State::Idle;
    k.c.enemy->idlingTime = 3;
    k.c.enemy->timer = -100;  // no boredom on the way
    double left = 0;
    // Two runs a frame take 2 × 0.02 s off the 3 s, so Idle ends after about 75 frames, or 1.5 s;
    // a single run would need 3 s. The cap of 300 frames keeps a creature stuck in Idle from
    // hanging the test.
    for (int i = 0; i < 300 && k.c.enemy->state == Enemy::State::Idle; ++i) {
        k.t.step(1, kDt);
        left = k.t.world().time().time;
    }
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Patrol);
    EXPECT_NEAR(left - 0.02, 1.5, 0.05) << "each frame runs Idle twice";
    // By the time Idle is left the countdown has been refilled, with a value from 5 to 9.
    EXPECT_GE(k.c.enemy->idlingTime, 5);
    EXPECT_LE(k.c.enemy->idlingTime, 9);
}

TEST(Creature, PatrolsItsWaypointsInOrderThenFromTheFirstAgain) {
    Camp k(Vec3(50, 0, 50), Vec3(0, 0, 0));
    const Vec3 spots[] = {{5, 0, 0}, {5, 0, 5}, {0, 0, 5}};
    for (const Vec3& at : spots) {
        SceneObject* w = k.t.create("Waypoint");
        w->setPosition(at);
        k.c.enemy->waypoint.emplace_back(w);
    }
    k.c.enemy->timer = -1000;  // never bored: keep walking
    std::vector<int> visits;
    for (int i = 0; i < 9000; ++i) {
        k.t.step(1, kDt);
        // Only changes are recorded, and only after a whole frame, so `visits` is the order of
        // waypoints walked to and not a list of frames.
        if (visits.empty() || visits.back() != k.c.enemy->currentWaypoint) visits.push_back(k.c.enemy->currentWaypoint);
    }
    // Past the last one the index is 3 for one run; the frame's second routine wraps it to 0.
    ASSERT_GE(visits.size(), 5u) << "it got round";
    // The remainder gives 0, 1, 2, 0, 1: one full round and the start of the next.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(visits[i], int(i % 3)) << i << " of " << ::testing::PrintToString(visits);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Patrol);
    EXPECT_FLOAT_EQ(k.c.agent->speed, 0.1f) << "patrols creep";
    // The creature's own `speed` is the whole number handed to the animator; the agent's speed of
    // 0.1 is a separate value.
    EXPECT_EQ(k.c.enemy->speed, 1);
    EXPECT_EQ(k.c.animator->getInteger("Speed"), 1);
}

TEST(Creature, SeesThePlayerOnlyInItsFrontSectorAndGoesAggressive) {
    // In order: straight ahead; straight behind; about 86 degrees to the side; about 27 degrees
    // off and 6.7 away; and straight ahead but past the 15-unit trigger. The last case fails on
    // range alone, the second and third on angle alone.
    struct Case {
        Vec3 player;
        bool seen;
    } cases[] = {{{0, 0, 8}, true}, {{0, 0, -8}, false}, {{8, 0, 0.5f}, false}, {{3, 0, 6}, true}, {{0, 0, 20}, false}};
    for (const Case& c : cases) {
        Camp k(c.player, Vec3(0, 0, 0));
        // A stopped agent keeps the creature from walking off, so the angles and distances of the
        // table still hold while sight is checked.
        k.c.agent->setStopped(true);
        k.t.run(0.5, kDt);
        EXPECT_EQ(k.c.sight->playerInSight, c.seen) << c.player.x << "," << c.player.z;
        EXPECT_EQ(k.seen() > 0, c.seen);
        if (c.seen) {
            EXPECT_EQ(k.c.enemy->state, Enemy::State::Aggro);
            EXPECT_TRUE(k.c.animator->getBool("Aggressive"));
        }
    }
}

TEST(Creature, AWallBetweenHidesThePlayerAndLeavingTheTriggerClearsSight) {
    Camp k(Vec3(0, 0, 8), Vec3(0, 0, 0));
    SceneObject* wall = k.t.create("Wall");
    // The wall spans y from -0.5 to 2.5 and x from -3 to 3, halfway along the line between the
    // two.
    wall->setPosition(Vec3(0, 1, 4));
    wall->addComponent<BoxShape>()->size = Vec3(6, 3, 0.3f);
    k.t.run(0.5, kDt);
    EXPECT_FALSE(k.c.sight->playerInSight);
    wall->setActive(false);
    k.t.run(0.2, kDt);
    EXPECT_TRUE(k.c.sight->playerInSight);
    // 40 units is far outside the trigger, and the steps that follow give the physics time to
    // report the exit. Sight has to be cleared by that exit, as no wall stands between them any
    // more.
    k.p.object->setPosition(Vec3(0, 0, 40));
    k.p.mover->teleport(Vec3(0, 0, 40));
    k.t.step(3, kDt);
    EXPECT_FALSE(k.c.sight->playerInSight);
}

TEST(Creature, SightSkipsAPlayerStandingOnItsOrigin) {
    // With both at the same point the direction to the player has zero length and no angle can be
    // taken from it. The creature must treat this as not seen and log no error.
    Camp k(Vec3(0, 0, 0), Vec3(0, 0, 0));
    k.t.run(0.5, kDt);
    EXPECT_FALSE(k.c.sight->playerInSight);
    EXPECT_TRUE(k.t.log().linesStartingWith("error: ").empty()) << k.t.log().joined();
}

TEST(Creature, AttacksWithinReachHurtsWithin17AndGivesUpBeyond30) {
    Camp k(Vec3(0, 0, 2), Vec3(0, 0, 0));
    k.p.player->health = 100;
    k.t.step(1, kDt);
    k.c.enemy->SwitchToAttack();
    EXPECT_FALSE(k.c.enemy->aggro);
    k.t.run(3, kDt);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Attack);
    // The distance is taken once, after the creature has settled. It decides whether the first
    // blow lands, and the later expectations carry that result on: 85 or 100 now, 70 or 85 after
    // the blow from 1.2 units.
    const float d = glm::distance(k.c.object->position(), k.p.object->position());
    ASSERT_LT(d, 2.5f);
    EXPECT_EQ(k.c.enemy->speed, 0);
    EXPECT_TRUE(k.c.enemy->attackID == 1 || k.c.enemy->attackID == 2);
    // A dot product within 0.02 of 1 allows about 11 degrees off the exact direction.
    EXPECT_NEAR(glm::dot(k.c.object->forward(), glm::normalize(k.p.object->position() - k.c.object->position())), 1,
                0.02f) << "it faces the player";
    k.c.enemy->ApplyDamage(15);
    EXPECT_EQ(k.p.player->health, d < 1.7f ? 85 : 100);
    // Out of reach of the blow.
    k.p.object->setPosition(k.c.object->position() + Vec3(0, 0, 2));
    // No step runs between the move and the blow, so the distance is exactly the 2 units just set,
    // beyond the 1.7 at which a blow hurts.
    k.c.enemy->ApplyDamage(15);
    EXPECT_EQ(k.p.player->health, d < 1.7f ? 85 : 100);
    k.p.object->setPosition(k.c.object->position() + Vec3(0, 0, 1.2f));
    k.c.enemy->ApplyDamage(15);
    EXPECT_EQ(k.p.player->health, d < 1.7f ? 70 : 85);
    k.p.object->setPosition(Vec3(0, 0, 50));
    k.p.mover->teleport(Vec3(0, 0, 50));
    k.t.step(2, kDt);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Idle);
}

TEST(Creature, ABulletOnTheBodyWoundsAndEnragesOneOnTheHeadKillsNextStep) {
    // At 20 units behind, the player is out of the creature's sight, so only the bullet can enrage
    // it; being within 30, he does not make it give the attack up again at once.
    Camp k(Vec3(0, 0, -20), Vec3(0, 0, 0));  // behind it, within 30
    k.t.step(2, kDt);
    ASSERT_EQ(k.c.enemy->state, Enemy::State::Patrol);
    // The bullet starts 2 units in front at 20 units/s and arrives in about 0.1 s, well inside the
    // 0.3 s run.
    bullet(k.t, k.c.torso->position() + Vec3(0, 0, 2), Vec3(0, 0, -20));
    k.t.run(0.3, kDt);
    EXPECT_FLOAT_EQ(k.c.enemy->health, 80);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Attack);
    EXPECT_TRUE(k.c.enemy->alive);

    bullet(k.t, k.c.head->position() + Vec3(0, 0, 2), Vec3(0, 0, -20));
    bool diedOnAStep = false;
    // The loop ends on the first frame the creature is dead, so the flag tells whether health was
    // already at or below zero on that very frame.
    for (int i = 0; i < 20 && k.c.enemy->alive; ++i) {
        k.t.step(1, kDt);
        diedOnAStep = !k.c.enemy->alive && k.c.enemy->health <= 0;
    }
    EXPECT_TRUE(diedOnAStep);
    // The body hit took 20 and the head hit takes 100: 100 - 20 - 100 = -20. Health is not clamped
    // at zero.
    EXPECT_FLOAT_EQ(k.c.enemy->health, -20);
    EXPECT_FALSE(k.c.animator->enabled()) << "the controller is off";
    for (const auto& b : k.c.enemy->rigidBodies) EXPECT_FALSE(b->isKinematic);
    EXPECT_TRUE(k.c.enemy->ragDallColliders[0]->enabled());
    EXPECT_TRUE(k.c.agent->isStopped());
    k.c.enemy->idling = false;
    k.t.step(3, kDt);
    EXPECT_TRUE(k.c.agent->isStopped()) << "a dead creature's agent never resumes";
    // The dead ignore further hits.
    bullet(k.t, k.c.torso->position() + Vec3(0, 0, 2), Vec3(0, 0, -20));
    k.t.run(0.3, kDt);
    // A counted hit on the body would have brought it to -40.
    EXPECT_FLOAT_EQ(k.c.enemy->health, -20);
}

TEST(Creature, APartUnderAnotherRootFindsItsOwnCreature) {
    TestWorld t;
    ground(t, 30, true);
    playerRig(t, Vec3(20, 0, 20));
    SceneObject* camp = t.create("Camp");
    // The creature hangs under "Camp", so the top of its hierarchy is not the creature itself. A
    // part that took the topmost object for its owner would find the wrong one.
    CreatureRig c = creatureRig(t, Vec3(0, 0, 0), camp);
    t.step(2, kDt);
    auto* detector = c.torso->getComponent<HitDetector>();
    EXPECT_EQ(detector->enemyScript.get(), c.enemy);
    EXPECT_EQ(detector->EnemyObj.get(), c.object);
}

TEST(Creature, AViolentImpactKillsWhateverItsHealth) {
    Camp k(Vec3(40, 0, 40), Vec3(0, 0, 0));
    k.t.step(2, kDt);
    // The torso swept at 100 units/s into a body standing in its way.
    SceneObject* crate = k.t.create("Crate");
    crate->setPosition(k.c.torso->position() + Vec3(0, 0, 1.5f));
    crate->addComponent<BoxShape>()->size = Vec3(1);
    // Without gravity the crate stays at the torso's height, in the path of the sweep.
    crate->addComponent<RigidBody>()->useGravity = false;
    for (int i = 0; i < 3 && k.c.enemy->alive; ++i) {
        // 2 units in a frame of 0.02 s make the 100 units/s.
        k.c.torso->setLocalPosition(k.c.torso->localPosition() + Vec3(0, 0, 2.0f));
        k.t.step(1, kDt);
    }
    EXPECT_FALSE(k.c.enemy->alive);
    // Death by impact clears `alive` without touching health, so health at or below zero is not a
    // test for being dead.
    EXPECT_FLOAT_EQ(k.c.enemy->health, 100);
}

}  // namespace

namespace {

TEST(Creature, TiresRestsAtItsRestPointAndPatrolsAgain) {
    Camp k(Vec3(50, 0, 50), Vec3(0, 0, 0));
    SceneObject* rest = k.t.create("RestPoint");
    rest->setPosition(Vec3(1, 0, 0));
    k.c.enemy->canRest = true;
    // The rest point is 1 unit from where the creature starts, though it may have wandered off by
    // the time it tires.
    k.c.enemy->restPoint = Ref<SceneObject>(rest);
    k.c.enemy->timer = -1000;
    k.c.agent->speed = 1;
    // Two routines add the frame time twice a frame: 20 s of fatigue in 10 s.
    k.t.run(9.9, kDt);
    EXPECT_NE(k.c.enemy->state, Enemy::State::Rest);
    // Fatigue is about 19.8 after the first run and 20.2 after this one, so the switch to Rest
    // falls between the two checks.
    k.t.run(0.2, kDt);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Rest);
    bool rested = false;
    for (int i = 0; i < 1000 && k.c.enemy->state == Enemy::State::Rest; ++i) {
        k.t.step(1, kDt);
        // The flag is latched because `resting` is false again once the creature has gone back to
        // patrol.
        rested = rested || (k.c.enemy->resting && k.c.animator->getBool("Resting"));
    }
    EXPECT_TRUE(rested) << "within 2 of the rest point it rests";
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Patrol);
    EXPECT_LE(k.c.enemy->fatigue, 0);
    EXPECT_FALSE(k.c.enemy->resting);
}

TEST(Creature, FeedsOnceOnAFallenPlayerWithinOne) {
    Camp k(Vec3(0, 0, 0.8f), Vec3(0, 0, 0));
    SoundLog sounds(k.t.world());
    k.c.enemy->feedingSound = audioClip("munch");
    k.t.step(1, kDt);
    k.c.enemy->SwitchToAttack();
    // The player is marked dead by hand while the creature is attacking; at 0.8 units he is close
    // enough to be fed on.
    k.p.player->alive = false;
    k.t.step(1, kDt);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Feed);
    k.t.run(1, kDt);
    EXPECT_TRUE(k.c.enemy->feeding);
    EXPECT_EQ(k.c.enemy->state, Enemy::State::Feed) << "Feed has no way out";
    std::size_t munches = 0;
    // Feed runs on for the whole second, so a sound started on each run would be counted many
    // times over.
    for (const auto& e : sounds.entries) munches += e.clip == "munch";
    EXPECT_EQ(munches, 1u);
}

}  // namespace
