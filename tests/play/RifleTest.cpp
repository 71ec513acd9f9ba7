/*
 * Plays short levels through the rifle and checks ammunition, fire rate, hits, winning, failing
 * and reloading. The cases choose rounds and targets so that the last shot decides the outcome,
 * then read it from log lines, on-screen text and active flags. Endings can arrive seconds after
 * the shot, so the tests run the clock on before checking that something did or did not happen.
 * fire() itself uses up game time, which counts towards those delays.
 */
#include <gtest/gtest.h>

#include "play/LevelFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Gives lines.size() when the line is absent, so a missing line ranks after those present; assert
// that it was found before relying on the order.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

TEST(Rifle, EachShotShowsTheRoundsLeftAndAnEmptyMagazineFiresNothing) {
    LevelFixture f({.levels = {{.rounds = 5, .targets = 5}}});
    f.start();
    f.aimAtSky();
    std::vector<std::string> shown;
    // Six pulls on five rounds: the last one leaves the text at 0 and the shot count at 5.
    for (int i = 0; i < 6; ++i) {
        f.fire();
        shown.push_back(f.ammoText->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0", "0"}));
    EXPECT_EQ(f.rifle->shoots, 5);
    // The logged number is what remains after the shot, so the fifth shot writes 0 and the empty
    // pull writes nothing.
    EXPECT_EQ(f.t.log().count("Ammo decrease by 0"), 1u);
}

TEST(Rifle, AutomaticFireAtFortyFiveFramesPerSecondFiresEveryFifthFrame) {
    LevelFixture f({.levels = {{.rounds = 30, .targets = 30}}, .automatic = true});
    f.start();
    f.aimAtSky();
    f.t.input().feedKey("Mouse0", true);
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 16; ++frame) {
        const int before = f.rifle->shoots;
        // Four frames last 0.089 s, too short for the next shot, while five last 0.111 s, which is
        // enough. Changing the frame time changes the expected frame numbers.
        f.t.step(1, 1.0 / 45.0);
        if (f.rifle->shoots != before) shotFrames.push_back(frame);
    }
    EXPECT_EQ(shotFrames, (std::vector<int>{1, 6, 11, 16}));
}

TEST(Rifle, SemiAutomaticHoldFiresOnceAndSprintingNeverFiresOrAims) {
    LevelFixture f({.levels = {{.rounds = 10, .targets = 10}}});
    f.start();
    f.aimAtSky();
    f.t.input().feedKey("Mouse0", true);
    f.t.step(30);
    EXPECT_EQ(f.rifle->shoots, 1);
    f.t.input().feedKey("Mouse0", false);
    // A frame with the button up ends the first hold, so the press below counts as a new one and
    // sprinting alone has to stop it.
    f.t.step();

    f.t.input().feedAxis("Vertical", 1);
    f.t.input().feedKey("LeftShift", true);
    f.t.input().feedKey("Mouse1", true);
    f.t.input().feedKey("Mouse0", true);
    f.t.step(5);
    EXPECT_EQ(f.rifle->shoots, 1);
    EXPECT_FALSE(f.rifle->aiming);
    EXPECT_EQ(f.camera->fieldOfView, 60.0f);
    EXPECT_TRUE(f.cursor->enabled());

    // Vertical stays at 1 and Mouse1 stays down, so releasing this key is what ends the sprint and
    // lets aiming begin on the next frame.
    f.t.input().feedKey("LeftShift", false);
    f.t.input().feedKey("Mouse0", false);
    f.t.step();
    EXPECT_TRUE(f.rifle->aiming);
    EXPECT_EQ(f.camera->fieldOfView, 48.0f);
    EXPECT_FALSE(f.cursor->enabled());
}

TEST(Rifle, TheWinningShotLogsCompletionBeforeItsAmmoLine) {
    // One round more than there are targets, so the winning second shot logs 1 and the
    // empty-magazine path stays out of the way.
    LevelFixture f({.levels = {{.rounds = 3, .targets = 2}}});
    f.start();
    f.aimAt(f.target(0));
    f.fire();
    EXPECT_EQ(f.fruitText->text, "1");
    f.aimAt(f.target(1));
    f.fire();
    const auto lines = f.gameLines();
    const std::size_t complete = indexOf(lines, "Mission Complete");
    const std::size_t ammo = indexOf(lines, "Ammo decrease by 1");
    ASSERT_LT(complete, lines.size());
    ASSERT_LT(ammo, lines.size());
    EXPECT_LT(complete, ammo);
    EXPECT_EQ(f.fruitText->text, "0");
    EXPECT_TRUE(f.ammo->isWin);
    EXPECT_TRUE(f.person()->getComponent<AnimationController>()->getBool("win"));
    EXPECT_EQ(f.t.world().find("Broken") != nullptr, true);
}

TEST(Rifle, ATargetNeedingTwoHitsCountsBothAndTakesNoDamageOnceBroken) {
    // Hits are counted, not broken targets: two 50-point hits on target 0 make the count 2 and
    // complete the level while target 1 is never shot.
    LevelFixture f({.levels = {{.rounds = 5, .targets = 2, .breakables = 1}}, .damage = 50});
    f.start();
    f.aimAt(f.target(0));
    HealthController* hc = f.target(0)->getComponent<HealthController>();
    f.fire();
    EXPECT_EQ(hc->health, 50.0f);
    EXPECT_EQ(f.rifle->objectShootvlaue, 1);
    EXPECT_FALSE(f.complete->activeSelf());
    f.fire();
    EXPECT_EQ(f.rifle->objectShootvlaue, 2);
    // The target has left the world by now, so hc must not be read from here on.
    EXPECT_EQ(f.target(0), nullptr);
    EXPECT_EQ(f.t.log().count("Mission Complete"), 1u);
    // Broken in this frame but not yet gone: further damage is refused.
    LevelFixture g;
    HealthController* h = g.target(0)->getComponent<HealthController>();
    h->ApplyDamage(100);
    EXPECT_TRUE(h->broken());
    h->ApplyDamage(100);
    EXPECT_EQ(h->health, 0.0f);
    g.t.step();
    // One broken version and one burst, from the first hit only.
    std::size_t broken = 0, bursts = 0;
    // Counts matches over the whole list, since find() returns a single object and could not
    // reveal a duplicate; each comparison adds 0 or 1.
    for (const SceneObject* o : g.t.world().findAllWithTag("Untagged")) {
        broken += o->name() == "Broken";
        bursts += o->name() == "Burst";
    }
    EXPECT_EQ(broken, 1u);
    EXPECT_EQ(bursts, 1u);
    EXPECT_EQ(g.target(0), nullptr);
}

TEST(Rifle, HittingThePersonFailsThreeSecondsLaterAndDropsTheProps) {
    LevelFixture f({.levels = {{.rounds = 5, .targets = 2}}});
    f.start();
    f.aimAt(f.person());
    f.fire();
    EXPECT_FALSE(f.person()->activeSelf());
    EXPECT_NE(f.t.world().find("PersonHit"), nullptr);
    EXPECT_TRUE(f.ammo->isFail);
    EXPECT_TRUE(f.fallProp->getComponent<RigidBody>() != nullptr);
    EXPECT_EQ(f.t.world().find("GamePlay")->getComponent<AudioSource>()->volume, 0.4f);
    f.t.run(2.7);  // fire() already waited out the fire-rate timer
    EXPECT_EQ(f.t.log().count("Mission Aborted"), 0u);
    EXPECT_FALSE(f.gameOver->activeSelf());
    // Together with the wait inside fire(), this carries the clock past three seconds from the
    // hit.
    f.t.run(0.3);
    EXPECT_EQ(f.t.log().count("Mission Aborted"), 1u);
    EXPECT_TRUE(f.gameOver->activeSelf());
    EXPECT_FALSE(f.controls->activeSelf());
    // A hit counted after the person was hit does not complete the level.
    f.aimAt(f.target(0));
    // Both targets are now hit, which would win an ordinary level; the four seconds that follow
    // give a delayed completion time to show up.
    f.fire();
    f.aimAt(f.target(1));
    f.fire();
    f.t.run(4);
    EXPECT_EQ(f.pref("wincount"), 0);
    EXPECT_FALSE(f.complete->activeSelf());
}

TEST(Rifle, TheLastRoundMissingEjectsThenFailsAndTheLastRoundWinningDoesNot) {
    {
        // One hit and one miss use up both rounds with a target still standing, so the level can't
        // be won.
        LevelFixture f({.levels = {{.rounds = 2, .targets = 2}}});
        f.start();
        f.aimAt(f.target(0));
        f.fire();
        f.aimAtSky();
        f.fire();
        // Long enough for the eject, yet well before the failure, which the next three seconds
        // bring.
        f.t.run(0.5);
        EXPECT_EQ(f.t.log().count("Eject"), 1u);
        EXPECT_EQ(f.rifleAnim->layerWeight(1), 1.0f);
        f.t.run(3.0);
        const auto lines = f.gameLines();
        EXPECT_LT(indexOf(lines, "Eject"), indexOf(lines, "Mission Aborted"));
        EXPECT_TRUE(f.gameOver->activeSelf());
    }
    {
        LevelFixture f({.levels = {{.rounds = 2, .targets = 2}}});
        f.start();
        f.aimAt(f.target(0));
        f.fire();
        f.aimAt(f.target(1));
        f.fire();
        // Runs beyond the 3.5 s in which the block above failed, so the missing abort line means
        // the win prevented it rather than that it was still pending.
        f.t.run(5);
        EXPECT_EQ(f.t.log().count("Eject"), 1u);
        EXPECT_EQ(f.t.log().count("Mission Aborted"), 0u);
        EXPECT_TRUE(f.complete->activeSelf());
        EXPECT_FALSE(f.gameOver->activeSelf());
    }
}

TEST(Rifle, NoShotLandsWhilePausedAndReloadsStopAtTheMagazineSize) {
    LevelFixture f({.levels = {{.rounds = 3, .targets = 3}}});
    f.start();
    f.aimAt(f.target(0));
    f.game->pauseFunction();
    f.fire();
    EXPECT_EQ(f.rifle->shoots, 0);
    EXPECT_EQ(f.rifle->objectShootvlaue, 0);
    f.game->resumeFunction();
    // The same aim and trigger pull now uses a round, which shows that the pause alone held back
    // the earlier shot.
    f.fire();
    EXPECT_EQ(f.rifle->mag, 2);
    // From 2 rounds the first load reaches 3, and the other four must change nothing.
    for (int i = 0; i < 5; ++i) f.rifle->LoadSingle();
    EXPECT_EQ(f.rifle->mag, 3);
    f.rifle->NoAmmo(true);
    f.rifle->LoadMag();
    EXPECT_EQ(f.rifle->mag, 3);
    // Layer 1 stands at full weight after the last round in the test above; a loaded magazine has
    // to leave it at 0.
    EXPECT_EQ(f.rifleAnim->layerWeight(1), 0.0f);
}

TEST(Rifle, CasingsFollowTheRifleForAMomentThenStayInTheWorld) {
    LevelFixture f({.levels = {{.rounds = 3, .targets = 3}}});
    f.start();
    f.aimAtSky();
    f.fire();
    f.t.run(0.45);  // the shot animation's casing event
    SceneObject* casing = f.t.world().find("Casing");
    ASSERT_NE(casing, nullptr);
    EXPECT_EQ(casing->parent(), &f.rifle->object());
    // The same casing is checked at 0.45 s and 0.8 s after fire() returns: first a child of the
    // rifle, then without a parent but still in the world.
    f.t.run(0.35);
    EXPECT_EQ(casing->parent(), nullptr);
}

}  // namespace
