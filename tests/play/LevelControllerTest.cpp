/*
 * Plays small levels built in code, frame by frame, and checks how GamePlay runs them: the
 * countdown, the single outcome, pausing, leaving for another scene and the reading of stored
 * numbers. A test builds a LevelFixture, usually steps the first frame with start(), then acts
 * through aimed shots or direct calls and reads dialogs, texts, preferences and log. A frame lasts
 * 1/60 s: step(n) counts frames, run(s) counts seconds. Stored numbers have to be in place before
 * the frame or call that reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "play/LevelFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Truncation decides the edge cases: 65.3 becomes 65 and prints 1:05, while 59.99 becomes 59 and
// falls into the seconds format. -0.3 must give 0, where rounding down would give -1; a running
// clock does end slightly below zero.
TEST(Countdown, TextsTruncateTowardZeroAndSwitchFormatAtSixty) {
    struct Case {
        float remaining;
        const char* text;
    } cases[] = {{65.3f, "1:05"}, {75.9f, "1:15"}, {60.0f, "1:00"}, {59.99f, "59 Sec"},
                 {0.4f, "0 Sec"}, {-0.3f, "0 Sec"}, {600.0f, "10:00"}, {3599.5f, "59:59"}};
    for (const Case& c : cases) EXPECT_EQ(GamePlay::countdownText(c.remaining), c.text) << c.remaining;
    EXPECT_EQ(GamePlay::startText(90), " 90 Sec");
}

TEST(Countdown, FirstFrameShowsTheStepAfterTheStartAndOnlyTheLevelObjectGoesOn) {
    LevelFixture f({.levels = {{.time = 30}, {.time = 90}}, .storedLevel = 2, .unlocked = 2});
    f.start();
    // One frame has already gone from the 90 s: about 89.98 truncates to 89, hence 1:29 and not
    // 1:30.
    EXPECT_EQ(f.timeText->text, "1:29");
    EXPECT_TRUE(f.levelObjects[1]->activeSelf());
    EXPECT_FALSE(f.levelObjects[0]->activeSelf());
    EXPECT_TRUE(f.controls->activeSelf());
    EXPECT_TRUE(f.game->isstart);
    EXPECT_EQ(f.ammo->FinalAmmo, 5);
    EXPECT_EQ(f.rifle->mag, 5);
    EXPECT_EQ(f.ammoText->text, "5");
    EXPECT_EQ(f.fruitText->text, "2");
    EXPECT_EQ(f.t.log().count("Level Prefrence  in Ammo Manager is 2"), 1u);
}

TEST(Countdown, ZeroCrossingShowsZeroThenTimesOutOnTheNextFrameOnce) {
    // With a limit of zero the first frame takes the clock to about -0.017, which shows as 0 Sec.
    // The time-over follows one frame later, so the two states can be checked apart.
    LevelFixture f({.levels = {{.time = 0}}});
    f.start();
    EXPECT_EQ(f.timeText->text, "0 Sec");
    EXPECT_FALSE(f.timeOver->activeSelf());
    f.t.step();
    EXPECT_TRUE(f.timeOver->activeSelf());
    EXPECT_FALSE(f.controls->activeSelf());
    EXPECT_TRUE(f.game->GameplayAudio->activeSelf() == false);
    EXPECT_TRUE(f.game->LevelFaieldAudio->activeSelf());
    EXPECT_FALSE(f.game->isstart);
    // Thirty more frames with the clock used up must leave the count at 1.
    f.t.step(30);
    EXPECT_EQ(f.pref("timeover"), 1);
    EXPECT_EQ(f.game->outcome(), GamePlay::Outcome::TimedOut);
}

TEST(Countdown, PauseHoldsTheClockAndTheCompletionDelay) {
    LevelFixture f({.levels = {{.time = 20, .rounds = 3, .targets = 1}}});
    f.start();
    f.aimAt(f.target(0));
    f.fire();
    EXPECT_EQ(f.t.log().count("Mission Complete"), 1u);
    f.game->pauseFunction();
    EXPECT_FALSE(f.complete->activeSelf());
    EXPECT_TRUE(f.pauseMenu->activeSelf());
    // A copy, because the text object itself is compared again after the pause.
    const std::string shown = f.timeText->text;
    f.t.step(600);  // 10 s of real time
    EXPECT_EQ(f.timeText->text, shown);
    EXPECT_FALSE(f.complete->activeSelf());
    EXPECT_FALSE(f.t.world().find("GameplayMusic")->getComponent<AudioSource>()->enabled());
    f.game->resumeFunction();
    EXPECT_FALSE(f.pauseMenu->activeSelf());
    EXPECT_TRUE(f.t.world().find("GameplayMusic")->getComponent<AudioSource>()->enabled());
    // About 3.0 s of game time after the hit the dialog is still hidden, and 0.3 s later it is up.
    // Had the 10 s of pause counted, it would have shown long before.
    f.t.run(2.9);  // fire() spent about 0.1 s before the pause
    EXPECT_FALSE(f.complete->activeSelf());
    f.t.run(0.3);
    EXPECT_TRUE(f.complete->activeSelf());
}

TEST(Countdown, PauseStopsTheClockFromTimingOut) {
    LevelFixture f({.levels = {{.time = 1}}});
    f.start();
    f.game->pauseFunction();
    // 300 frames are 5 s, five times the level's limit.
    f.t.step(300);
    EXPECT_FALSE(f.timeOver->activeSelf());
    f.game->resumeFunction();
    f.t.run(1.1);
    EXPECT_TRUE(f.timeOver->activeSelf());
}

TEST(Completion, CountsOnceAndUnlocksOnlyTheNewestLevel) {
    struct Case {
        int level, unlocked, expectUnlocked;
    } cases[] = {{3, 3, 4}, {2, 3, 3}, {1, 1, 2}};
    // Completing a level raises the unlocked number only when the two are equal: 3 with 3 gives 4,
    // while replaying 2 with 3 unlocked leaves 3.
    for (const Case& c : cases) {
        // The default plan needs two hits and places two targets, so the second shot below is the
        // winning one.
        LevelFixture f({.levels = {{}, {}, {}}, .storedLevel = c.level, .unlocked = c.unlocked});
        f.start();
        f.aimAt(f.target(0, c.level));
        f.fire();
        f.aimAt(f.target(1, c.level));
        f.fire();
        EXPECT_EQ(f.pref("wincount"), 1);
        EXPECT_TRUE(f.controls->activeSelf()) << "controls stay on while completing";
        EXPECT_TRUE(f.game->LevelUpAudio->activeSelf());
        // Long enough for the delayed dialog; the win itself was counted at the shot, so the count
        // must not move again here.
        f.t.run(3.3);
        EXPECT_TRUE(f.complete->activeSelf());
        EXPECT_FALSE(f.controls->activeSelf());
        EXPECT_EQ(f.pref("UnlockedLevelSurvival"), c.expectUnlocked) << "level " << c.level;
        EXPECT_EQ(f.pref("wincount"), 1);
    }
}

TEST(Completion, LaterOutcomesAreIgnored) {
    // Won, then the person is hit and the clock would run out: one dialog, one count.
    LevelFixture f({.levels = {{.time = 5, .rounds = 4, .targets = 1}}});
    f.start();
    f.aimAt(f.target(0));
    f.fire();
    f.aimAt(f.person());
    f.fire();
    // 8 s outlasts both the completion delay and the 5 s limit, so a late failure or time-over
    // would have shown by now.
    f.t.run(8);
    EXPECT_TRUE(f.complete->activeSelf());
    EXPECT_FALSE(f.gameOver->activeSelf());
    EXPECT_FALSE(f.timeOver->activeSelf());
    EXPECT_EQ(f.pref("wincount"), 1);
    EXPECT_EQ(f.t.log().count("Mission Aborted"), 0u);
    // Direct calls bypass the rifle and the clock: the first outcome has to hold inside GamePlay
    // itself.
    f.game->LevelComplete();
    f.game->GameFailed();
    f.game->TimeOverGameFailed();
    f.t.run(4);
    EXPECT_EQ(f.pref("wincount"), 1);
    EXPECT_EQ(f.pref("timeover"), 0);
    EXPECT_FALSE(f.gameOver->activeSelf());
}

TEST(Completion, AFailureIsNotFollowedByATimeOver) {
    LevelFixture f({.levels = {{.time = 2}}});
    f.start();
    f.game->GameFailed();
    f.game->TimeOverGameFailed();
    // Runs past the 2 s limit, so the time-over is tried twice: by the call above and by the
    // clock.
    f.t.run(3);
    EXPECT_TRUE(f.gameOver->activeSelf());
    EXPECT_FALSE(f.timeOver->activeSelf());
    EXPECT_EQ(f.pref("timeover"), 0);
}

TEST(Completion, CountersStopAtTheIntMaximum) {
    LevelFixture f({.levels = {{.rounds = 3, .targets = 1}}});
    const int max = std::numeric_limits<int>::max();
    // Written after construction, since the fixture's constructor stores its own level and
    // unlocked numbers. At the maximum, adding one would overflow a signed int, which is undefined
    // behaviour, so the counters have to stay put.
    f.t.prefs().writeInt("wincount", max);
    f.t.prefs().writeInt("UnlockedLevelSurvival", max);
    f.t.prefs().writeInt("LevelSurvival", max);
    f.game->HandleLockSystem();
    EXPECT_EQ(f.pref("UnlockedLevelSurvival"), max);
    f.game->LevelComplete();
    EXPECT_EQ(f.pref("wincount"), max);
    f.game->Next();
    EXPECT_EQ(f.pref("LevelSurvival"), max);
}

TEST(Leaving, EachOperationLoadsItsSceneOnceAtTimeScaleOne) {
    struct Case {
        void (GamePlay::*op)();
        const char* scene;
        int levelAfter;
    } cases[] = {{&GamePlay::restart, "GamePlaySurvival", 4},
                 {&GamePlay::Next, "GamePlaySurvival", 5},
                 {&GamePlay::Menu, "MainMenu", 4}};
    for (const Case& c : cases) {
        LevelFixture f({.levels = {{}, {}, {}, {}, {}}, .storedLevel = 4, .unlocked = 4});
        TempDir assets;
        std::filesystem::create_directories(assets.path() / "scenes");
        for (const char* scene : {"GamePlaySurvival", "MainMenu"}) {
            // The stream closes at the end of each pass, so the scene is completely written before
            // anything loads it.
            std::ofstream file(assets.path() / "scenes" / (std::string(scene) + ".json"));
            file << R"({"objects": [{"id": "marker", "name": "Loaded"}]})";
        }
        // Has to follow the fixture, whose constructor points the shared root at the real assets,
        // and precede the operation that loads the scene.
        Assets::get().setRoot(assets.path().string());
        f.start();
        // Leaving from a pause is the demanding case: the time scale is 0 and must be back at 1
        // for the next scene.
        f.game->pauseFunction();
        EXPECT_EQ(f.t.world().time().timeScale, 0.0f);
        (f.game->*c.op)();
        (f.game->*c.op)();  // a second press while leaving
        EXPECT_EQ(f.t.world().time().timeScale, 1.0f);
        EXPECT_TRUE(f.loading->activeSelf());
        // Two presses of Next still move 4 to 5; counting both would give 6.
        EXPECT_EQ(f.pref("LevelSurvival"), c.levelAfter);
        EXPECT_EQ(f.t.log().linesStartingWith("warning: ").size(), 1u);
        float last = f.slider->value();
        // Headless worlds wait for the worker's parse: frames are enough.
        for (int i = 0; i < 5000 && f.t.world().find("Loaded") == nullptr; ++i) {
            f.t.step();
            // Leave before touching the slider: it belongs to the old scene, and once the new one
            // is in, the pointer may dangle.
            if (f.t.world().find("Loaded")) break;
            EXPECT_GE(f.slider->value(), last);
            last = f.slider->value();
        }
        EXPECT_NE(f.t.world().find("Loaded"), nullptr) << c.scene;
        // The old objects are gone, so from here on the checks go through the world and the
        // preferences, not through the fixture's object pointers.
        EXPECT_EQ(f.t.world().find("GamePlay"), nullptr);
        EXPECT_EQ(SceneManager::of(f.t.world()).activeScene(), c.scene);
        EXPECT_EQ(f.pref("LevelSurvival"), c.levelAfter);
        // The root is shared by the whole process; left as it was, later tests would look for
        // assets in this temporary directory.
        Assets::get().setRoot(QUORVEL_ASSETS_DIR);
    }
}

TEST(StoredNumbers, OutsideTheListsGiveOneErrorAndPlayTheFirst) {
    struct Case {
        int level, vehicle;
        std::size_t errors;
    } cases[] = {{0, 1, 1}, {99, 1, 1}, {-3, 1, 1}, {1, 0, 0}, {1, 12, 1}, {2, 3, 0}};
    // A level outside the list gives one error in all, although both GamePlay and the ammo manager
    // use the number. Vehicle 0 also falls back to the first loadout but logs nothing, unlike 12.
    for (const Case& c : cases) {
        LevelFixture f({.levels = {{.rounds = 4}, {.rounds = 6}}, .storedLevel = c.level, .vehicle = c.vehicle});
        f.start();
        f.game->OkObjective();
        f.aimAt(f.target(0, c.level == 2 ? 2 : 1));
        f.fire();  // the fruit trigger reads the loadout only on a pickup; the rifle must work
        SCOPED_TRACE("level " + std::to_string(c.level) + " vehicle " + std::to_string(c.vehicle));
        EXPECT_EQ(f.t.log().linesStartingWith("error: ").size(), c.errors) << f.t.log().joined();
        const int played = c.level == 2 ? 2 : 1;
        EXPECT_TRUE(f.levelObjects[static_cast<std::size_t>(played - 1)]->activeSelf());
        // FinalAmmo is still the level's full number of rounds although a shot has been fired, so
        // it identifies the level played: 4 for the first, 6 for the second.
        EXPECT_EQ(f.ammo->FinalAmmo, played == 2 ? 6 : 4);
        const int dialog = (c.vehicle >= 1 && c.vehicle <= 3) ? c.vehicle : 1;
        EXPECT_FALSE(f.objectives[static_cast<std::size_t>(dialog - 1)]->activeSelf());
    }
}

TEST(StoredNumbers, TheChallengeSceneReadsTheChallengeLevel) {
    // The two stored levels differ in rounds, so reading the wrong key would show: level 1 gives 4
    // rounds, level 3 gives 8.
    LevelFixture f({.levels = {{.rounds = 4}, {.rounds = 6}, {.rounds = 8}}, .storedLevel = 1, .challengeLevel = 3});
    f.start();
    EXPECT_EQ(f.game->levelPrefs, 3);
    EXPECT_EQ(f.ammo->levelPref, 3);
    EXPECT_TRUE(f.levelObjects[2]->activeSelf());
    EXPECT_EQ(f.rifle->mag, 8);
    // Next stays in the Challenge mode: the Survival key is untouched.
    f.game->Next();
    EXPECT_EQ(f.pref("LevelChallenge"), 4);
    EXPECT_EQ(f.pref("LevelSurvival"), 1);
}

}  // namespace
