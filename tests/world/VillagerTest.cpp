// Villagers walking their work cycle on their own character mover.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/AnimFixture.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterMover.h"
#include "world/NPC.h"
#include "world/WorldFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A single Idle state without a motion is enough, because the tests read parameters and NPC fields
// rather than poses. movingSpeed has to be declared because one test reads it back with getFloat.
const char* kVillagerController = R"({ "parameters": [
    { "name": "movingSpeed", "type": "float", "default": 0 },
    { "name": "ActionA", "type": "bool" }, { "name": "ActionB", "type": "bool" },
    { "name": "ActionC", "type": "bool" }, { "name": "ActionD", "type": "bool" },
    { "name": "Talk", "type": "bool" } ],
    "layers": [ { "states": [ { "name": "Idle" } ] } ] })";

// One test's world on an unbaked ground 80 units on a side. Call place for each workplace first
// and makeVillager after, because makeVillager copies the places pointers into the NPC, and a
// place made later would not reach it. Slots that are never placed stay null.
struct Village {
    TestWorld t;
    SceneObject* villager = nullptr;
    NPC* npc = nullptr;
    AnimationController* animator = nullptr;
    SceneObject* places[4] = {};

    Village() { ground(t, 40, false); }
    // The index must be 0 to 3, as it picks both the slot and the letter of the name: place(2,
    // ...) fills places[2] with "WorkC".
    SceneObject* place(int i, Vec3 at, float yaw) {
        places[i] = t.create(std::string("Work") + "ABCD"[i]);
        places[i]->setPosition(at);
        places[i]->setEuler(Vec3(0, yaw, 0));
        return places[i];
    }
    // The entries of list are indices into places, and a negative one pushes an empty reference,
    // so {0, 2} offers A and C while {-1} gives a list with one empty slot.
    void makeVillager(std::vector<int> list, float workMin = 1, float workMax = 2) {
        villager = t.create("Villager");
        // Starts 0.02 above the ground, whose top face is at y = 0.
        villager->setPosition(Vec3(0, 0.02f, 0));
        auto* mover = villager->addComponent<CharacterMover>();
        mover->center = Vec3(0, 1, 0);
        mover->radius = 0.3f;
        mover->refresh();
        animator = villager->addComponent<AnimationController>();
        animator->setController(controllerFrom(kVillagerController));
        npc = villager->addComponent<NPC>();
        // The order of the fields matches the indices of places, so index 1 is B here, in flags
        // and in the recorded arrivals.
        Ref<SceneObject>* fields[4] = {&npc->occupationA, &npc->occupationB, &npc->occupationC, &npc->occupationD};
        for (int i = 0; i < 4; ++i) *fields[i] = Ref<SceneObject>(places[i]);
        for (int i : list) npc->occupationArr.push_back(Ref<SceneObject>(i >= 0 ? places[i] : nullptr));
        npc->timeForWorkMin = workMin;
        npc->timeForWorkMax = workMax;
    }
    // Steps frames and records each arrival (the workplace index) as it happens.
    struct Arrival {
        int place;
        Vec3 position;
        Quat rotation;
        bool rootMotion;
        bool flags[4];
    };
    // Rounding keeps a quotient that falls just under a whole number from losing a frame; 90
    // seconds gives 4500 frames. A villager still in DoAction when the frames run out is not
    // recorded as an arrival.
    std::vector<Arrival> run(double seconds) {
        std::vector<Arrival> out;
        NPC::State last = npc->state;
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) {
            // Steps a single frame at a time, since DoAction lasts one frame and a larger step
            // could skip over the change of state.
            t.step(1, kDt);
            // DoAction runs one frame after the snap; the Idle it leaves to shows the flags.
            if (npc->state == NPC::State::Idle && last == NPC::State::DoAction)
                out.push_back({npc->workplaceIndex(npc->prevOccupation.get()), villager->position(), villager->rotation(),
                               animator->applyRootMotion,
                               {npc->doingActionA, npc->doingActionB, npc->doingActionC, npc->doingActionD}});
            // ADD_FAILURE is not fatal, so the run goes on and still returns its arrivals.
            if (npc->state == NPC::State::Follow && npc->doingActionB) ADD_FAILURE() << "B's flag while walking";
            last = npc->state;
        }
        return out;
    }
};

TEST(Villager, WithTwoWorkplacesItAlternatesAndSnapsExactlyOntoEach) {
    Village v;
    v.place(0, Vec3(8, 0, 6), 90);
    v.place(2, Vec3(-6, 0, 9), 200);
    v.makeVillager({0, 2});
    const auto arrivals = v.run(90);
    // Fatal on purpose: arrivals[0] is read next and must exist.
    ASSERT_GE(arrivals.size(), 4u);
    EXPECT_EQ(arrivals[0].place, 2) << "C is the first destination";
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const SceneObject* p = v.places[arrivals[i].place];
        if (i > 0) {
            EXPECT_NE(arrivals[i].place, arrivals[i - 1].place) << i;
        }
        EXPECT_EQ(arrivals[i].position, p->position()) << i;
        // A quaternion and its negation are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(arrivals[i].rotation, p->rotation())), 1, 1e-5) << i;
        EXPECT_TRUE(arrivals[i].flags[arrivals[i].place]) << i;
    }
    // The log line is written in DoAction but the arrival is recorded a frame later. A run that
    // ends in DoAction after 6 arrivals therefore has 7 lines.
    EXPECT_EQ(v.t.log().count("ACTION!"), arrivals.size() + (v.npc->state == NPC::State::DoAction ? 1 : 0));
}

TEST(Villager, WithThreeWorkplacesNeverRepeatsAndUsesRootMotionOnlyAtB) {
    Village v;
    v.place(0, Vec3(8, 0, 6), 90);
    v.place(1, Vec3(0, 0, -9), 0);
    v.place(2, Vec3(-6, 0, 9), 200);
    v.makeVillager({0, 1, 2}, 0.5f, 1.5f);
    const auto arrivals = v.run(90);
    ASSERT_GE(arrivals.size(), 5u);
    bool sawB = false;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (i > 0) {
            EXPECT_NE(arrivals[i].place, arrivals[i - 1].place) << i;
        }
        // Comparing two booleans checks both directions: root motion is on at B and off at A and
        // C.
        EXPECT_EQ(arrivals[i].rootMotion, arrivals[i].place == 1) << i;
        EXPECT_EQ(arrivals[i].flags[1], arrivals[i].place == 1) << i;
        sawB = sawB || arrivals[i].place == 1;
    }
    // Without a visit to B the comparisons above would only have matched false with false.
    EXPECT_TRUE(sawB);
    EXPECT_TRUE(v.t.log().linesStartingWith("error: ").empty()) << v.t.log().joined();
}

TEST(Villager, WalksAtThreeAndWritesItsParametersEveryPhysicsStep) {
    Village v;
    v.place(0, Vec3(8, 0, 6), 90);
    v.place(2, Vec3(0, 0, 12), 0);
    v.makeVillager({0, 2});
    // Ten steps are 0.2 seconds, so at speed 3 the villager covers up to 0.6 units towards C,
    // straight ahead on z. Passing the 0.5 checked below takes at least 9 of those steps.
    v.t.step(10, kDt);
    EXPECT_EQ(v.npc->state, NPC::State::Follow);
    EXPECT_EQ(v.npc->speed, 3);
    EXPECT_EQ(v.animator->getFloat("movingSpeed"), 3);
    EXPECT_GT(v.villager->position().z, 0.5f) << "it walked forward";
    EXPECT_LT(std::abs(v.villager->position().y), 0.1f) << "the mover keeps it on the ground";
}

TEST(Villager, TheWorkTimeDrawnAtArrivalIsTheCountdownOfTheRestThatFollows) {
    Village v;
    v.place(0, Vec3(8, 0, 6), 90);
    v.place(2, Vec3(0, 0, 3), 0);
    v.makeVillager({0, 2}, 2, 4);
    // The limit of 3000 frames, 60 seconds, ends the loop if the villager never arrives, and the
    // assertion after it then reports that.
    for (int i = 0; i < 3000 && v.npc->state != NPC::State::DoAction; ++i) v.t.step(1, kDt);
    ASSERT_EQ(v.npc->state, NPC::State::DoAction);
    v.t.step(1, kDt);  // the work time is drawn
    ASSERT_EQ(v.npc->state, NPC::State::Idle);
    const float drawn = v.npc->idleTimeReset;
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 4);
    int idleFrames = 0;
    // Until the first choice; a pick of the place just left chooses again on later frames.
    while (v.npc->state == NPC::State::Idle && v.npc->idlingTime > 0 && idleFrames < 1000) v.t.step(1, kDt), ++idleFrames;
    // The countdown ends on a whole frame, so one frame of difference is allowed: a drawn time of
    // 3.01 takes 151 frames, or 3.02 seconds.
    EXPECT_NEAR(idleFrames * kDt, drawn, kDt + 1e-4);
}

// Broken workplace data: one error line per villager, it waits in Idle, no "ACTION!" flood.
TEST(Villager, BrokenWorkplaceDataIsOneErrorLineAndAnIdleVillager) {
    struct Case {
        const char* what;
        std::vector<int> list;  // -1: an empty slot; 9: an object that is no workplace
        bool noC;
    };
    const Case cases[] = {{"empty list", {}, false}, {"empty slot", {-1}, false},
                          {"not a workplace", {9}, false}, {"no first workplace", {0, 2}, true}};
    for (const Case& c : cases) {
        Village v;
        v.place(0, Vec3(8, 0, 6), 90);
        v.place(2, Vec3(0, 0, 3), 0);
        SceneObject* stranger = v.t.create("Stranger");
        std::vector<int> list;
        // 9 is no index into places, so it becomes -1 here and makeVillager pushes an empty slot,
        // which the loop below replaces with the stranger.
        for (int i : c.list) list.push_back(i == 9 ? -1 : i);
        v.makeVillager(list);
        for (std::size_t i = 0; i < c.list.size(); ++i)
            if (c.list[i] == 9) v.npc->occupationArr[i] = Ref<SceneObject>(stranger);
        // The list still holds C's object; only the named field that supplies the first
        // destination is emptied.
        if (c.noC) v.npc->occupationC = {};
        v.run(30);
        EXPECT_EQ(v.npc->state, NPC::State::Idle) << c.what;
        EXPECT_LE(v.t.log().count("ACTION!"), 1u) << c.what;
        // Exactly one line after 1500 frames shows that the error is reported, and that it is not
        // repeated on each frame.
        EXPECT_EQ(v.t.log().linesStartingWith("error: ").size(), 1u) << c.what << "\n" << v.t.log().joined();
    }
}

}  // namespace

namespace {

TEST(Villager, AWorkplaceThatIsTwoOfTheFourSetsBothFlags) {
    Village v;
    v.place(0, Vec3(8, 0, 6), 90);
    v.place(2, Vec3(0, 0, 3), 0);
    v.makeVillager({0, 2});
    // Reassigned after makeVillager has filled the fields, so one object now matches both A and C.
    // C is also the first destination, so the first arrival is enough to check both flags.
    v.npc->occupationA = v.npc->occupationC;  // C is also A
    for (int i = 0; i < 3000 && v.npc->state != NPC::State::DoAction; ++i) v.t.step(1, kDt);
    v.t.step(1, kDt);
    EXPECT_EQ(v.npc->state, NPC::State::Idle);
    EXPECT_TRUE(v.npc->doingActionA);
    EXPECT_TRUE(v.npc->doingActionC);
    EXPECT_FALSE(v.npc->doingActionB);
}

}  // namespace
