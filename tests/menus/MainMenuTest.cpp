/*
 * Tests the screens before the level grids: the main menu with its rating and exit dialogs, the
 * mode choice and the splash. The menu counts each time it is enabled, so the helpers enable it in
 * a controlled way and the tests follow the stored counter. Panels passed with true start active,
 * which lets a test see them being switched off. Dialog and splash tests step the world, while the
 * panel switches are checked straight after the call.
 */
#include <gtest/gtest.h>

#include "menus/MainMenu.h"
#include "menus/MenusFixture.h"
#include "menus/ModeSelection.h"
#include "menus/Splash.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class MainMenuTest : public MenusTest {
protected:
    MainMenu* menu() {
        SceneObject* o = script("MainMenuScript");
        auto* m = o->addComponent<MainMenu>();
        m->click = clickClip(assets);
        m->exitDialog = panel("ExitDialog");
        m->RateUsDialog = panel("RateUsDialog");
        m->MainMenupanel = panel("MainMenuPanel", true);
        m->LevelSelectionPanel = panel("ModePanel");
        m->LevelSelectionScript = panel("ModeScript");
        m->mainmenuscript = o;
        // This is the first enable and already counts towards the rating dialog, so progress must
        // be prepared before menu() is called.
        o->setActive(true);
        return m;
    }
    // Off and on again is what makes the menu run its enable code a second time.
    void reenable(MainMenu* m) {
        m->object().setActive(false);
        m->object().setActive(true);
    }
};

TEST_F(MainMenuTest, RateDialogOnEveryFourthEnableUntilRated) {
    MainMenu* m = menu();
    std::vector<bool> shown{m->RateUsDialog->activeSelf()};
    for (int i = 0; i < 7; ++i) {
        // Hidden by hand, so that a true in the list can only come from the enable that follows.
        m->RateUsDialog->setActive(false);
        reenable(m);
        shown.push_back(m->RateUsDialog->activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false, false, false, true}));
    // The counter is tested before it is raised: the fourth enable sees 4 and the eighth sees 8,
    // which leaves 9.
    EXPECT_EQ(progress().showRateDialog(), 9);
    m->RateUsNow();
    EXPECT_FALSE(m->RateUsDialog->activeSelf());
    EXPECT_EQ(progress().alreadyRated(), 1);
    // Four enables are enough to pass the next multiple of four, 12, had the counter still been in
    // charge.
    for (int i = 0; i < 4; ++i) {
        m->RateUsDialog->setActive(true);  // a scene that had it on: switched off
        reenable(m);
        EXPECT_FALSE(m->RateUsDialog->activeSelf());
    }
}

TEST_F(MainMenuTest, TheCounterStopsAtTheLimitAndNegativeMultiplesCount) {
    progress().setShowRateDialog(-8);
    MainMenu* m = menu();
    // -8 is a multiple of four as well, so the dialog shows on the first enable.
    EXPECT_TRUE(m->RateUsDialog->activeSelf());
    progress().setShowRateDialog(INT_MAX);
    reenable(m);
    // The counter stays at the limit, as one more would overflow.
    EXPECT_EQ(progress().showRateDialog(), INT_MAX);
}

TEST_F(MainMenuTest, HeldBackKeyKeepsTheExitDialogOn) {
    MainMenu* m = menu();
    // The key stays down until it is fed as released, so each of the next steps sees it held.
    t.input().feedKey("Escape", true);
    t.step();
    EXPECT_TRUE(m->exitDialog->activeSelf());
    m->ExitDialogNoButton();
    t.step();
    // The menu opens the dialog in every frame the key is held, so the No button has lasting
    // effect only after the release.
    EXPECT_TRUE(m->exitDialog->activeSelf());  // still held
    t.input().feedKey("Escape", false);
    t.step();
    m->ExitDialogNoButton();
    t.step();
    EXPECT_FALSE(m->exitDialog->activeSelf());
}

TEST_F(MainMenuTest, PlaySwitchesToTheModePanelAfterTheAds) {
    MainMenu* m = menu();
    const std::size_t before = traced("interstitial.");
    m->Play();
    EXPECT_GT(traced("interstitial."), before);
    // No step has run since Play(), so the menu switches itself off within the call.
    EXPECT_FALSE(m->object().activeSelf());
    EXPECT_FALSE(m->MainMenupanel->activeSelf());
    EXPECT_TRUE(m->LevelSelectionPanel->activeSelf());
    EXPECT_TRUE(m->LevelSelectionScript->activeSelf());
}

TEST_F(MainMenuTest, ModeOpensOneGridAndIgnoresOtherValues) {
    SceneObject* o = script("ModeScript");
    auto* ms = o->addComponent<ModeSelection>();
    ms->click = clickClip(assets);
    ms->LevelChallengePanel = panel("ChallengePanel");
    ms->LevelChallenegeScript = panel("ChallengeScript");
    ms->LevelSurvivalPanel = panel("SurvivalPanel");
    ms->LevelSurvivalScript = panel("SurvivalScript");
    ms->ModeSelectionPanel = panel("ModePanel", true);
    // The component's own object, so choosing a mode also switches this script off.
    ms->ModeSelectionScript = o;
    o->setActive(true);
    for (int bad : {0, 3, -1}) ms->Mode(bad);
    // Values other than the known modes return before the click sound, not just before the panel
    // switch.
    EXPECT_EQ(traced("sound ModeScript"), 0u);
    EXPECT_TRUE(ms->ModeSelectionPanel->activeSelf());
    ms->Mode(2);
    EXPECT_TRUE(ms->LevelSurvivalPanel->activeSelf());
    EXPECT_TRUE(ms->LevelSurvivalScript->activeSelf());
    EXPECT_FALSE(ms->LevelChallengePanel->activeSelf());
    EXPECT_FALSE(ms->ModeSelectionPanel->activeSelf());
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(traced("sound ModeScript"), 1u);
}

TEST_F(MainMenuTest, SplashLoadsTheMenuAfterThreeAndAHalfSeconds) {
    t.create("Splash")->addComponent<Splash>();
    t.run(3.4);
    // At this point 3.4 of the 3.5 s have passed.
    t.world().setTimeScale(0);  // frozen: a load started early would finish during these frames
    for (int i = 0; i < 200; ++i) t.step();
    EXPECT_EQ(activeScene(), "");
    t.world().setTimeScale(1);
    // Brings game time to 3.6 s, just past the wait. The frozen frames added nothing, so the
    // splash counts scaled time.
    t.run(0.2);
    finishLoad();
    EXPECT_EQ(activeScene(), "MainMenu");
}

}  // namespace
