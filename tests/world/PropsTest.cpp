// The village props: a chest's lid and loot, a crow's flight, an animal's calls
// and the grinding stone's two routines.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/media/ParticleSystem.h"
#include "world/AnimalSounds.h"
#include "world/Chest.h"
#include "world/Crow.h"
#include "world/WorldFixture.h"
#include "world/audio.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Puts a tagged player and a chest with its three lid clips in one world, then steps one frame, so
// each test starts after the chest's first update. The loot template is assigned before that
// frame, while the tests move the player and feed the key afterwards.
struct ChestScene : ::testing::Test {
    void SetUp() override {
        player = t.create("Player");
        player->setTag("Player");
        chestObject = t.create("Chest");
        chestObject->setPosition(Vec3(0, 0.5f, 0));
        anim = addClips(chestObject, {"chestIdle", "chestOpen", "chestClose"});
        chest = chestObject->addComponent<Chest>();
        chest->loot = plainTemplate("Gold");
        t.step(1, kDt);
    }
    // Uses the chest's own height of 0.5 and z 0, so the argument is the exact distance between
    // the two objects: standAt(2.5f) is 2.5 units, with no vertical part.
    void standAt(float distance) { player->setPosition(Vec3(distance, 0.5f, 0)); }
    // The release gets a frame of its own, so the key is up again when this returns and a second
    // call feeds a fresh press instead of a key that is still held.
    void pressE() {
        t.input().feedKey("E", true);
        t.step(1, kDt);
        t.input().feedKey("E", false);
        t.step(1, kDt);
    }
    // Looks at root objects with exactly this name, so a copy parented to another object would not
    // be counted. The pointers belong to the world, and the list is rebuilt on each call.
    std::vector<SceneObject*> gold() {
        std::vector<SceneObject*> out;
        for (SceneObject* r : t.world().roots())
            if (r->name() == "Gold") out.push_back(r);
        return out;
    }
    TestWorld t;
    SceneObject* player = nullptr;
    SceneObject* chestObject = nullptr;
    Animation* anim = nullptr;
    Chest* chest = nullptr;
};

TEST_F(ChestScene, StartsIdleWithBothLidClipsHoldingTheirLastFrame) {
    EXPECT_TRUE(anim->isPlaying("chestIdle"));
    EXPECT_EQ(anim->wrapMode("chestOpen"), WrapMode::ClampForever);
    EXPECT_EQ(anim->wrapMode("chestClose"), WrapMode::ClampForever);
}

TEST_F(ChestScene, OpensOnlyWithinTwoAndSpillsOneToNineCopiesAroundItAtItsHeight) {
    // 2.5 lies between the opening reach of 2 and the closing distance of 3, so the refusal shows
    // that opening goes by the shorter one.
    standAt(2.5f);
    pressE();
    EXPECT_FALSE(chest->chestOpened) << "2.5 units is out of reach";
    EXPECT_TRUE(gold().empty());

    // Exactly 2 has to open the lid: the reach includes its end point.
    standAt(2);
    pressE();
    ASSERT_TRUE(chest->chestOpened);
    EXPECT_TRUE(chest->empty);
    EXPECT_TRUE(anim->isPlaying("chestOpen"));
    EXPECT_GE(chest->goldCount, 1);
    EXPECT_LE(chest->goldCount, 9);
    const auto copies = gold();
    // The amount differs from chest to chest, so the test bounds it and then ties it to the copies
    // really found in the world.
    EXPECT_EQ(copies.size(), static_cast<std::size_t>(chest->goldCount));
    for (SceneObject* g : copies) {
        EXPECT_FLOAT_EQ(g->position().y, 0.5f);
        // Heights are equal, so this is a horizontal radius of 4; the 1e-4 absorbs float rounding
        // for a copy right at the rim.
        EXPECT_LE(glm::distance(g->position(), chestObject->position()), 4.0f + 1e-4f);
    }
}

TEST_F(ChestScene, StaysOpenUpToThreeClosesBeyondAndNeverSpillsTwice) {
    standAt(1);
    pressE();
    // Remembered because the amount is not fixed; the reopening below is compared with it.
    const std::size_t first = gold().size();
    // Beyond the opening reach but short of the closing distance. Five frames give the chest
    // repeated chances to close, which it must not take.
    standAt(2.9f);
    t.step(5, kDt);
    EXPECT_TRUE(chest->chestOpened) << "between 2 and 3 the lid stays open";
    // Past 3 the lid closes by itself within one frame, with no key involved.
    standAt(3.2f);
    t.step(1, kDt);
    EXPECT_FALSE(chest->chestOpened);
    EXPECT_TRUE(anim->isPlaying("chestClose"));

    standAt(1);
    pressE();
    EXPECT_TRUE(chest->chestOpened);
    EXPECT_TRUE(anim->isPlaying("chestOpen"));
    // The first copies are still in the world, so even a spill of one more would raise the count.
    EXPECT_EQ(gold().size(), first) << "reopening spawns nothing";
}

TEST_F(ChestScene, WithoutLootOpensWithOneErrorLineAndSpillsNothing) {
    // Cleared after the first frame of SetUp, so the lack of loot has to be handled when the lid
    // opens.
    chest->loot = {};
    standAt(1);
    pressE();
    // Walking past 3 shuts the lid, so the second press is a real second opening. Two openings
    // together may log a single line.
    standAt(5);
    t.step(1, kDt);
    standAt(1);
    pressE();
    EXPECT_TRUE(chest->chestOpened);
    EXPECT_TRUE(gold().empty());
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u) << t.log().joined();
}

// Path length flown in one second of game time at a frame rate.
float flownInOneSecond(double dt, float speed, TestWorld& t, std::size_t* errors = nullptr) {
    SceneObject* centre = t.create("Tree");
    // Tree and crow share the height 30 and stand 10 apart along x, so the flight starts level
    // with its centre.
    centre->setPosition(Vec3(0, 30, 0));
    SceneObject* bird = t.create("Crow");
    bird->setPosition(Vec3(10, 30, 0));
    auto* crow = bird->addComponent<Crow>();
    crow->target = Ref<SceneObject>(centre);
    crow->speed = speed;
    float flown = 0;
    Vec3 last = bird->position();
    // Rounded, because 1 / dt can land a hair under a whole number and a plain cast would then
    // drop a frame. A dt of 0.02 gives 50 frames.
    const int frames = static_cast<int>(std::lround(1 / dt));
    for (int i = 0; i < frames; ++i) {
        t.step(1, dt);
        // Adds up the straight hop of each frame. Comparing start and end instead would undercount
        // a bird that curves back towards where it began.
        flown += glm::distance(bird->position(), last);
        last = bird->position();
        // A NaN or an infinity in one coordinate carries into the sum, so a single check covers
        // all three.
        EXPECT_TRUE(std::isfinite(last.x + last.y + last.z));
    }
    // Counts the error lines of the whole world log, so the figure belongs to this flight only
    // when the caller passes a fresh world.
    if (errors) *errors = t.log().linesStartingWith("error: ").size();
    return flown;
}

TEST(CrowFlight, StepsAFixedLengthPerFrameSoTheFrameRateSetsItsSpeed) {
    TestWorld at60, at30;
    EXPECT_NEAR(flownInOneSecond(1.0 / 60, 2, at60), 30, 1e-3);
    EXPECT_NEAR(flownInOneSecond(1.0 / 30, 2, at30), 15, 1e-3);
}

TEST(CrowFlight, ASpeedOfZeroOrLessIsOneErrorLineAndNoMove) {
    for (float speed : {0.0f, -2.0f}) {
        TestWorld t;
        std::size_t errors = 0;
        // Comparing with exactly 0 is sound here: the distance between unchanged positions has no
        // rounding. The 50 frames also show that the error is not repeated per frame.
        EXPECT_EQ(flownInOneSecond(0.02, speed, t, &errors), 0) << speed;
        EXPECT_EQ(errors, 1u) << speed;
    }
}

// An animal with a source and three distinctly named clips, so a log entry tells which element was
// played. SetUp steps no frame, which leaves the first call, or a change to the clip list, to the
// test.
struct CallingAnimal : ::testing::Test {
    void SetUp() override {
        animal = t.create("Cow");
        source = animal->addComponent<AudioSource>();
        sounds = animal->addComponent<AnimalSounds>();
        sounds->sounds = {audioClip("moo0"), audioClip("moo1"), audioClip("moo2")};
        sounds->minTime = 2;
        sounds->maxTime = 5;
    }
    TestWorld t;
    // Must stay below the world: members are built in declaration order and destroyed in reverse,
    // so the log is made from a finished world and goes away before it.
    SoundLog log{t.world()};
    SceneObject* animal = nullptr;
    AudioSource* source = nullptr;
    AnimalSounds* sounds = nullptr;
};

TEST_F(CallingAnimal, CallsOnTheFirstFrameThenWithinTheIntervalUsingElementsOneAndTwo) {
    t.step(1, kDt);
    ASSERT_EQ(log.entries.size(), 1u);
    t.run(60, kDt);
    // With gaps of about 5 s at most, 60 s holds at least eleven more calls after the first, so
    // the loop below has enough samples to mean something.
    ASSERT_GT(log.entries.size(), 10u);
    for (std::size_t i = 0; i < log.entries.size(); ++i) {
        EXPECT_NE(log.entries[i].clip, "moo0") << "element 0 is never a call";
        // The first call has no predecessor, and i - 1 would wrap round on an unsigned index.
        if (i == 0) continue;
        const double gap = log.entries[i].time - log.entries[i - 1].time;
        EXPECT_GE(gap, 2 - 1e-6);
        // A call that falls due between two frames is made on the next one, so the upper bound
        // gets one frame of slack.
        EXPECT_LE(gap, 5 + kDt + 1e-6);
    }
}

TEST_F(CallingAnimal, PlaySoundCallsAtOnce) {
    t.step(1, kDt);
    sounds->PlaySound();
    // One entry from the first frame and one from the direct call, with no frame stepped in
    // between.
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(CallingAnimal, FewerThanThreeClipsIsOneErrorLineAndNothingPlays) {
    // Leaves two clips before any frame has run, so the shortage is there from the start.
    sounds->sounds.pop_back();
    t.run(20, kDt);
    // The timed calls and the direct one meet the same shortage, yet share one error line.
    sounds->PlaySound();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u) << t.log().joined();
}

// Stone, sparks and smithy are three separate objects; the component on the smithy reaches the
// first two through its references and plays on the source beside it. The references and clips are
// set before the single frame in SetUp, so each test begins in the idle state.
struct GrindingStone : ::testing::Test {
    void SetUp() override {
        stone = t.create("Stone");
        stoneAnim = addClips(stone, {"NoGrinding", "grindingIdle"}, true);
        SceneObject* sparkObject = t.create("Sparks");
        sparks = sparkObject->addComponent<ParticleSystem>();
        smith = t.create("Smithy");
        source = smith->addComponent<AudioSource>();
        grinder = smith->addComponent<audio>();
        grinder->GrindingStone = Ref<SceneObject>(stone);
        grinder->spakles = Ref<ParticleSystem>(sparks);
        grinder->clips = {audioClip("strike0", 0.3f), audioClip("strike1", 0.3f)};
        grinder->grindingSound = audioClip("grind", 1);
        t.step(1, kDt);
    }
    TestWorld t;
    SoundLog log{t.world()};
    SceneObject* stone = nullptr;
    SceneObject* smith = nullptr;
    Animation* stoneAnim = nullptr;
    ParticleSystem* sparks = nullptr;
    AudioSource* source = nullptr;
    audio* grinder = nullptr;
};

TEST_F(GrindingStone, IdleUntilARunThenGrindsSparksAndReturnsToIdleAfterThreePointThreeSeconds) {
    EXPECT_TRUE(stoneAnim->isPlaying("NoGrinding"));
    EXPECT_EQ(sparks->emissionRate, 0);
    // Starts the routine by name. Sound, clip and sparks have all changed when the call returns,
    // since no frame is stepped before the checks.
    grinder->callOp("Grinding");
    EXPECT_TRUE(source->isPlaying());
    // Looping keeps the noise going for the whole run, whatever the length of the clip.
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->clip.get()->name, "grind");
    EXPECT_TRUE(stoneAnim->isPlaying("grindingIdle"));
    EXPECT_EQ(sparks->emissionRate, 40);
    // The sparks are checked at 1.1 s and 1.3 s, which brackets the moment they go off; the noise
    // outlasts them.
    t.run(1.1, kDt);
    EXPECT_EQ(sparks->emissionRate, 40);
    t.run(0.2, kDt);
    EXPECT_EQ(sparks->emissionRate, 0);
    // 1.1 + 0.2 + 1.9 = 3.2 s. The last run reaches 3.4 s, so the end at 3.3 s is caught between
    // the two checks.
    t.run(1.9, kDt);
    EXPECT_TRUE(source->isPlaying()) << "3.2 s in, still grinding";
    t.run(0.2, kDt);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(stoneAnim->isPlaying("NoGrinding"));
}

TEST_F(GrindingStone, AStrikeWhileTheNoisePlaysOnlyFlashesTheSparks) {
    grinder->callOp("Grinding");
    t.run(1.4, kDt);  // the grinding sparks are off again
    grinder->callOp("Hummer");
    EXPECT_EQ(sparks->emissionRate, 40);
    EXPECT_EQ(source->clip.get()->name, "grind");
    // The single entry is the grinding noise itself: the strike neither starts a sound nor swaps
    // the clip.
    EXPECT_EQ(log.entries.size(), 1u);
    // The flash of a strike is far shorter than the sparks of a grinding run, which are still on
    // after 1.1 s.
    t.run(0.22, kDt);
    EXPECT_EQ(sparks->emissionRate, 0);
}

TEST_F(GrindingStone, AStrikeOnAQuietSourcePlaysOneStrikeOnce) {
    grinder->callOp("Hummer");
    ASSERT_EQ(log.entries.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that accepts
    // either strike clip.
    EXPECT_EQ(log.entries[0].clip.rfind("strike", 0), 0u);
    EXPECT_FALSE(source->loop);
}

TEST_F(GrindingStone, OverlappingRunsEndTogetherWithTheEarlierOnesLastStep) {
    grinder->callOp("Grinding");
    t.run(2, kDt);
    grinder->callOp("Grinding");
    // The second run began at 2 s and alone would last until 5.3 s. The first one's final step at
    // 3.3 s is not cancelled and acts on the same source and stone, so both are idle by 3.4 s.
    t.run(1.4, kDt);  // 3.4 s after the first
    EXPECT_FALSE(source->isPlaying()) << "the earlier run stopped the sound";
    EXPECT_TRUE(stoneAnim->isPlaying("NoGrinding"));
}

TEST_F(GrindingStone, AStrikeWithNoClipsIsOneErrorLineAndNothingPlays) {
    grinder->clips.clear();
    grinder->callOp("Hummer");
    grinder->callOp("Hummer");
    EXPECT_TRUE(log.entries.empty());
    // With no clip to play the strike stops before the flash, so the sparks stay off too.
    EXPECT_EQ(sparks->emissionRate, 0);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u) << t.log().joined();
}

}  // namespace
