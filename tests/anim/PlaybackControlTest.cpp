// Damped parameter writes on the controller; per-clip speed, wrap modes and
// cross-fades on the clip animation.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/AnimFixture.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The bool is there for the wrong-kind test, which tries a damped float write on it.
const char* kOneFloat = R"({ "parameters": [ {"name": "mouseX", "type": "float"}, {"name": "On", "type": "bool"} ],
    "layers": [ { "states": [ { "name": "Idle" } ] } ] })";

// The damped setFloat takes the target, the damp time and the elapsed time as arguments. These
// tests never step the world, so the value moves only when setFloat is called.
struct Damped : ::testing::Test {
    void SetUp() override {
        a = t.create("Hero")->addComponent<AnimationController>();
        a->setController(controllerFrom(kOneFloat));
    }
    TestWorld t;
    AnimationController* a = nullptr;
};

TEST_F(Damped, ApproachesTheTargetWithoutPassingItAtAnyStep) {
    // The steps run from a small fraction of the 0.3 s damp time to more than six times it, where
    // a plain step proportional to dt would shoot past the target.
    for (float dt : {0.02f, 0.1f, 0.5f, 2.0f}) {
        // The two-argument form sets the value at once, which starts each dt from 0 again.
        a->setFloat("mouseX", 0);
        float last = 0;
        bool reachedNearly = false;
        for (int i = 0; i < 200; ++i) {
            a->setFloat("mouseX", 1, 0.3f, dt);
            const float v = a->getFloat("mouseX");
            ASSERT_GE(v, last) << "dt " << dt << " step " << i;
            ASSERT_LE(v, 1.0f) << "dt " << dt << " step " << i;
            last = v;
            // The approach may never land exactly on 1, so coming within 0.01 at some step is
            // enough.
            reachedNearly = reachedNearly || v > 0.99f;
        }
        EXPECT_TRUE(reachedNearly) << "dt " << dt;
    }
}

TEST_F(Damped, ReachesMostOfTheWayInAboutTheDampTimeAndTurnsBackWithoutOvershoot) {
    for (int i = 0; i < 15; ++i) a->setFloat("mouseX", 1, 0.3f, 0.02f);  // 0.3 s
    const float atDampTime = a->getFloat("mouseX");
    EXPECT_GT(atDampTime, 0.5f);
    EXPECT_LT(atDampTime, 1.0f);
    // The target jumps back: the value, still rising, must turn without crossing the new target.
    for (int i = 0; i < 100; ++i) {
        // A hundred calls of 0.02 s make 2 s, more than six damp times, which is enough to settle
        // on -1 within the tolerance below.
        a->setFloat("mouseX", -1, 0.3f, 0.02f);
        ASSERT_GE(a->getFloat("mouseX"), -1.0f);
    }
    EXPECT_NEAR(a->getFloat("mouseX"), -1, 1e-3);
}

TEST_F(Damped, ZeroDampTimeSetsAtOnceAndZeroElapsedChangesNothing) {
    a->setFloat("mouseX", 0.7f, 0, 0.02f);
    EXPECT_FLOAT_EQ(a->getFloat("mouseX"), 0.7f);
    // The target of 5 is far from 0.7, so even a slight move with no time elapsed would be
    // noticed.
    a->setFloat("mouseX", 5, 0.3f, 0);
    EXPECT_FLOAT_EQ(a->getFloat("mouseX"), 0.7f);
}

TEST_F(Damped, BadTimesAndWrongKindsAreOneErrorLineAndChangeNothing) {
    a->setFloat("mouseX", 0.5f);
    a->setFloat("mouseX", 1, -0.3f, 0.02f);
    // Comparisons with NaN are false, so a check for negative times alone would let this one
    // through.
    a->setFloat("mouseX", 1, 0.3f, NAN);
    a->setFloat("On", 1, 0.3f, 0.02f);
    EXPECT_FLOAT_EQ(a->getFloat("mouseX"), 0.5f);
    const auto errors = t.log().linesStartingWith("error: ");
    // One line for each of the three bad calls, in call order, so errors[2] belongs to the write
    // on the bool.
    ASSERT_EQ(errors.size(), 3u) << t.log().joined();
    EXPECT_NE(errors[0].find("damp time -0.3"), std::string::npos) << errors[0];
    EXPECT_NE(errors[2].find("parameter 'On' is a bool"), std::string::npos) << errors[2];
}

// A clip whose one curve moves the object's x from 0 to 1 over a second.
std::shared_ptr<const Motion> slide(const std::string& name, bool loop) {
    // The keys make x equal to the clip time in seconds, so the tests can read x as the playback
    // position.
    return motionFrom(name, std::string(R"({ "length": 1, "loop": )") + (loop ? "true" : "false") +
                                R"(, "curves": [ { "node": "", "property": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]] } ] })");
}

struct Clips : ::testing::Test {
    void SetUp() override {
        o = t.create("Chest");
        anim = o->addComponent<Animation>();
        // Automatic play is off so that a clip runs only after a test asks for it.
        anim->playAutomatically = false;
        anim->addClip(slide("open", false));
        anim->addClip(slide("walk", true));
    }
    float x() const { return o->position().x; }
    TestWorld t;
    SceneObject* o = nullptr;
    Animation* anim = nullptr;
};

TEST_F(Clips, PlaybackSpeedScalesTimeAndIsKeptAcrossRestarts) {
    anim->setSpeed("walk", 2);
    anim->play("walk");
    t.step(2, 0.1);
    // Two steps of 0.1 s at speed 2 advance the clip by 0.4 s.
    EXPECT_NEAR(x(), 0.4f, 1e-4);
    anim->stop();
    anim->play("walk");
    t.step(1, 0.1);
    // 0.1 s at speed 2 gives 0.2. Had play() resumed from the earlier 0.4, x would be 0.6, and
    // with the speed lost it would be 0.1.
    EXPECT_NEAR(x(), 0.2f, 1e-4) << "the speed belongs to the clip, not to one play";
    EXPECT_FLOAT_EQ(anim->speed("walk"), 2);
    EXPECT_FLOAT_EQ(anim->speed("open"), 1);
}

// The seconds are world time to step through; x and playing are what must hold afterwards.
struct WrapCase {
    const char* clip;
    WrapMode mode;
    double seconds;
    float x;
    bool playing;
};

TEST_F(Clips, WrapModesDecideWhatHappensPastTheEnd) {
    const WrapCase cases[] = {
        {"open", WrapMode::Default, 1.5, 1.0f, false},      // the clip's own flag: once, holds the pose
        {"open", WrapMode::Loop, 1.5, 0.5f, true},
        {"open", WrapMode::ClampForever, 1.5, 1.0f, true},  // holds the last frame and keeps playing
        {"open", WrapMode::ClampForever, 5.0, 1.0f, true},
        {"walk", WrapMode::Default, 1.5, 0.5f, true},
        {"walk", WrapMode::Once, 1.5, 1.0f, false},
    };
    for (const WrapCase& c : cases) {
        anim->setWrapMode(c.clip, c.mode);
        // Moves the object back to the origin, so a pose left by the previous case cannot pass for
        // this one's result.
        o->setPosition(Vec3(0));
        anim->play(c.clip);
        // The quotient may come out just under a whole number, and a bare cast would then drop a
        // step; rounding gives 15 for 1.5 s.
        t.step(static_cast<int>(std::lround(c.seconds / 0.1)), 0.1);
        EXPECT_NEAR(x(), c.x, 1e-4) << c.clip << " " << enumName(c.mode);
        EXPECT_EQ(anim->isPlaying(c.clip), c.playing) << c.clip << " " << enumName(c.mode);
        anim->setWrapMode(c.clip, WrapMode::Default);
        anim->stop();
    }
}

TEST_F(Clips, CrossFadeToTheClipPlayingAtFullWeightChangesNothing) {
    anim->play("walk");
    t.step(3, 0.1);
    // The written field is a snapshot of what is playing, so comparing it before and after also
    // catches changes that would not move x.
    const Json before = o->getComponent<Animation>()->typeInfo().findField("playing")->write(*anim);
    anim->crossFade("walk", 0.3f);
    EXPECT_EQ(anim->typeInfo().findField("playing")->write(*anim), before);
    t.step(1, 0.1);
    // 0.3 s before the call and 0.1 s after it make 0.4; a restarted clip would be at 0.1.
    EXPECT_NEAR(x(), 0.4f, 1e-4) << "not restarted";
    // A fade to another clip and back does blend.
    anim->crossFade("open", 0.2f);
    t.step(1, 0.1);
    const Json blending = anim->typeInfo().findField("playing")->write(*anim);
    // Halfway through the 0.2 s fade, both clips must still be listed.
    ASSERT_EQ(blending.size(), 2u);
    anim->crossFade("walk", 0.2f);
    t.step(1, 0.1);
    const Json back = anim->typeInfo().findField("playing")->write(*anim);
    EXPECT_FLOAT_EQ(back[0]["weight"].get<float>(), 1.0f) << back.dump();
}

TEST_F(Clips, UnknownClipsAndBadSpeedsAreErrorLines) {
    anim->setSpeed("run", 2);
    anim->setWrapMode("run", WrapMode::Loop);
    anim->setSpeed("walk", -1);
    // Infinity is not negative, so it needs a check of its own besides the one for -1.
    anim->setSpeed("walk", INFINITY);
    EXPECT_FLOAT_EQ(anim->speed("walk"), 1);
    // No clip is called "run", so both calls naming it fail, as do both bad speeds: four calls,
    // four lines.
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 4u) << t.log().joined();
}

}  // namespace
