// Grazing animals and the dog on a baked ground.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/AnimFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "world/DogControl.h"
#include "world/FSM.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Plain pointers into one animal; the test world owns what they point to, so a Grazer must not
// outlive it.
struct Grazer {
    SceneObject* object;
    FSM* fsm;
    NavAgent* agent;
    Animation* anim;
};

// The agent and the clips are on the object before the FSM joins them. Nothing is stepped here, so
// a test can still change the FSM's fields before its first run.
Grazer grazer(TestWorld& t, Vec3 at, bool cow) {
    SceneObject* o = t.create("Cow");
    o->setPosition(at);
    auto* agent = o->addComponent<NavAgent>();
    Animation* anim = addClips(o, {"walk", "eat"}, true);
    auto* fsm = o->addComponent<FSM>();
    fsm->iamACow = cow;
    return {o, fsm, agent, anim};
}

TEST(GrazingAnimal, HeadsHomeNotToTheOriginBeforeItsFirstPick) {
    TestWorld t;
    ground(t, 40, true);
    Grazer g = grazer(t, Vec3(25, 0, 25), true);
    t.step(1, kDt);
    EXPECT_EQ(g.fsm->state, FSM::State::Search);
    // Home is about 35 units from the origin, so a target left at zero would fail this clearly.
    EXPECT_LT(glm::distance(g.agent->destination(), g.fsm->homePosition), 0.5f);
    // One step of 0.02 s plus 0.9 s makes 0.92 s, still short of the first pick.
    t.run(0.9, kDt);  // no pick can come before 1 s
    EXPECT_LT(glm::distance(g.object->position(), g.fsm->homePosition), 0.5f) << "it did not set off for (0, 0, 0)";
}

TEST(GrazingAnimal, WandersGrazesAndStaysNearHomeOverTwoMinutes) {
    TestWorld t;
    ground(t, 40, true);
    Grazer g = grazer(t, Vec3(10, 0, -5), true);
    bool walked = false, ate = false, grazed = false;
    float farthest = 0;
    // 6000 steps of 0.02 s are the two minutes. The flags gather what happened at some step, since
    // the random choices make the moment unpredictable.
    for (int i = 0; i < 6000; ++i) {
        t.step(1, kDt);
        const float d = glm::distance(g.object->position(), g.fsm->homePosition);
        farthest = std::max(farthest, d);
        // Speed and clip have to agree in the same step; seeing them at different times would not
        // count.
        walked = walked || (g.fsm->speed == 2 && g.anim->isPlaying("walk"));
        ate = ate || (g.fsm->speed == 0 && g.anim->isPlaying("eat"));
        grazed = grazed || g.fsm->state == FSM::State::Idle;
        // The way home ends at 4 units, so in this state the animal should be farther out; 0.2
        // allows for the movement within a step.
        if (g.fsm->state == FSM::State::BackHome) {
            EXPECT_GT(d, 4 - 0.2f);
        }
        // Fatal on purpose: once a position is not finite, the remaining steps would only repeat
        // the failure.
        ASSERT_TRUE(std::isfinite(g.object->position().x));
    }
    EXPECT_TRUE(walked);
    EXPECT_TRUE(ate);
    EXPECT_TRUE(grazed);
    EXPECT_GT(farthest, 3.0f) << "it wandered";
    // The bound is the leash of 10, a wander step of 10 and 2 units of slack, 22 in all.
    EXPECT_LT(farthest, 10 + 10 + 2.0f) << "one wander step past the 10-unit leash at most";
    EXPECT_FLOAT_EQ(g.anim->speed("walk"), 2) << "a cow walks its clip at double speed";
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST(GrazingAnimal, ANonCowKeepsItsWalkSpeed) {
    TestWorld t;
    ground(t, 40, true);
    Grazer g = grazer(t, Vec3(0, 0, 0), false);
    // Twenty seconds leave time for several picks, so the walk speed is read after the FSM has run
    // through them.
    t.run(20, kDt);
    EXPECT_FLOAT_EQ(g.anim->speed("walk"), 1);
}

TEST(GrazingAnimal, FarBeyondTenUnitsItTurnsHomeAndRestsWithinFour) {
    TestWorld t;
    ground(t, 40, true);
    Grazer g = grazer(t, Vec3(0, 0, 0), true);
    t.step(1, kDt);
    // The first step lets the FSM run at its starting place. The warp then puts it 15 units out,
    // past the leash of 10, without a walk that could be interrupted.
    g.agent->warp(Vec3(15, 0, 0));
    t.step(1, kDt);
    // The same run may still draw a rest; either way the next runs go home.
    for (int i = 0; i < 3000 && glm::distance(g.object->position(), g.fsm->homePosition) > 4; ++i) t.step(1, kDt);
    // The loop stops at the first step within 4 units, so this fails when 3000 steps, one minute,
    // were not enough.
    EXPECT_LE(glm::distance(g.object->position(), g.fsm->homePosition), 4.05f);
}

TEST(GrazingAnimal, NoMeshPointWithinReachKeepsTheOldTarget) {
    TestWorld t;
    ground(t, 5, true);
    Grazer g = grazer(t, Vec3(200, 0, 200), true);  // nowhere near the mesh
    t.run(12, kDt);
    // Holds when the timer is above zero or the animal is resting, either of which shows that the
    // FSM got past its starting wait.
    EXPECT_GT(g.fsm->timer + (g.fsm->state == FSM::State::Idle ? 1 : 0), 0) << "picks happened";
    // Compared exactly: a failed search for a mesh point must leave the target untouched, not
    // merely close.
    EXPECT_EQ(g.fsm->target, g.fsm->homePosition);
    for (const auto& line : t.log().lines()) EXPECT_EQ(line.find("FSM"), std::string::npos) << line;
}

TEST(GrazingAnimal, AZeroRestTimeEndsEveryRestAfterTheFirstOnItsFirstRun) {
    TestWorld t;
    ground(t, 40, true);
    Grazer g = grazer(t, Vec3(0, 0, 0), true);
    // Set before the first step, yet the first rest is left out of the count below, because the
    // reset value applies from the second rest on.
    g.fsm->idleTimeReset = 0;
    int restFrames = 0, rests = 0;
    bool inRest = false;
    for (int i = 0; i < 6000; ++i) {
        t.step(1, kDt);
        const bool resting = g.fsm->state == FSM::State::Idle;
        // A rest is counted on the step that enters Idle, its frames from the second rest on. With
        // five rests restFrames must be 4; a rest of two runs would make it 5.
        if (resting && !inRest) ++rests;
        if (resting && rests >= 2) ++restFrames;
        inRest = resting;
    }
    ASSERT_GE(rests, 2);
    EXPECT_EQ(restFrames, rests - 1) << "each later rest lasts one run";
}

// One state without a clip is enough here, as the tests read back nothing but the Speed parameter.
const char* kDogController = R"({ "parameters": [ { "name": "Speed", "type": "float", "default": 0 } ],
    "layers": [ { "states": [ { "name": "Idle" } ] } ] })";

// Player and dog start about 23 units apart, sqrt(12 * 12 + 20 * 20), beyond the 20 at which the
// dog gives up. The player exists and is tagged before the closing step, so the dog's first run
// can find it, and every test begins with a dog that has already run once in Idle.
struct DogScene {
    TestWorld t;
    SceneObject* player = nullptr;
    SceneObject* dogObject = nullptr;
    DogControl* dog = nullptr;
    NavAgent* agent = nullptr;
    AnimationController* animator = nullptr;
    DogScene() {
        ground(t, 40, true);
        player = t.create("Player");
        player->setTag("Player");
        player->setPosition(Vec3(0, 0, 8));
        dogObject = t.create("dog");
        dogObject->setPosition(Vec3(12, 0, -12));
        agent = dogObject->addComponent<NavAgent>();
        animator = dogObject->addComponent<AnimationController>();
        animator->setController(controllerFrom(kDogController));
        dog = dogObject->addComponent<DogControl>();
        t.step(1, kDt);
    }
};

TEST(Dog, WaitsWhereItStandsUntilCalled) {
    DogScene s;
    EXPECT_EQ(s.dog->state, DogControl::State::Idle);
    EXPECT_TRUE(s.dog->idling);
    const Vec3 start = s.dogObject->position();
    s.t.run(4, kDt);
    EXPECT_LT(glm::distance(s.dogObject->position(), start), 0.3f) << "it did not walk to (0, 0, 0)";
    EXPECT_EQ(s.animator->getFloat("Speed"), 0);
}

TEST(Dog, OnceCalledItsSpeedFollowsTheDistanceAndItGivesUpBeyondTwenty) {
    struct Case {
        float distance;
        float speed;
        DogControl::State after;
    };
    // Up to 3 units it stands, then the speed rises with the distance. At 25 the same run sets
    // speed 6 and returns to Idle, so the last row expects both.
    const Case cases[] = {{3, 0, DogControl::State::Follow},
                          {7, 3, DogControl::State::Follow},
                          {15, 6, DogControl::State::Follow},
                          {25, 6, DogControl::State::Idle}};
    for (const Case& c : cases) {
        // A new scene per case, so no state or speed carries over from the row before.
        DogScene s;
        s.player->setPosition(s.dogObject->position() + Vec3(c.distance, 0, 0));
        s.dog->idling = false;  // the player's call
        s.t.step(2, kDt);       // Idle sees the call, then the first Follow run
        EXPECT_EQ(s.dog->speed, c.speed) << c.distance;
        EXPECT_EQ(s.dog->state, c.after) << c.distance;
        // For a standing dog the agent's own speed is left open.
        if (c.speed > 0) {
            EXPECT_EQ(s.agent->speed, c.speed) << c.distance;
        }
        s.t.step(1, kDt);  // the next physics step hands it to the animator
        EXPECT_EQ(s.animator->getFloat("Speed"), c.speed) << c.distance;
    }
}

TEST(Dog, FollowsTheWalkingPlayerAndWaitsAgainWhereItGaveUp) {
    DogScene s;
    s.player->setPosition(s.dogObject->position() + Vec3(-8, 0, 0));
    s.dog->idling = false;
    s.t.step(2, kDt);
    // 200 steps of 0.04 units take the player 8 units away, slow enough for the dog to stay within
    // 20.
    for (int i = 0; i < 200; ++i) {  // 4 s of a player walking away at 2 m/s
        s.player->translate(Vec3(0, 0, 0.04f));
        s.t.step(1, kDt);
    }
    EXPECT_EQ(s.dog->state, DogControl::State::Follow);
    EXPECT_GT(glm::distance(s.dogObject->position(), Vec3(12, 0, -12)), 3.0f) << "it came along";
    // More than 50 units off, so the next Follow run gives up.
    s.player->setPosition(Vec3(-35, 0, 35));
    s.t.step(2, kDt);
    EXPECT_EQ(s.dog->state, DogControl::State::Idle);
    s.t.run(3, kDt);
    EXPECT_EQ(s.dog->state, DogControl::State::Idle) << "only a new call brings it back";
}

}  // namespace

namespace {

TEST(Dog, AFollowedPlayerOffTheMeshIsNoFloodOfErrorLines) {
    DogScene s;
    // The offset is 10 units long, within following range, so the dog keeps trying to reach a
    // point that has no mesh beside it.
    s.player->setPosition(s.dogObject->position() + Vec3(6, 8, 0));  // above the ground, as a swimmer or a jumper
    s.dog->idling = false;
    s.t.run(3, kDt);
    EXPECT_TRUE(s.t.log().linesStartingWith("error: ").empty()) << s.t.log().joined();
    s.player->setPosition(s.dogObject->position() + Vec3(8, 0, 0));
    // Called again, so the second half works whether or not the dog went back to Idle meanwhile.
    s.dog->idling = false;
    s.t.run(3, kDt);
    EXPECT_EQ(s.dog->state, DogControl::State::Follow);
    EXPECT_LT(glm::distance(s.dogObject->position(), s.player->position()), 6.0f) << "it follows once it can";
}

}  // namespace
