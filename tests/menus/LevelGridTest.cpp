/*
 * Tests the two level selection grids: which levels are unlocked, what a tap stores, shows and
 * loads, and how Back leaves the grid. One template helper builds either grid with its panels and
 * buttons, and the tests call its methods or press its button. Results are read from the stored
 * progress, the panels' active flags, the log and the trace. Loads and the back routine need
 * further frames, so those tests step the world before checking the end state.
 */
#include <gtest/gtest.h>

#include "menus/LevelselectionChallenge.h"
#include "menus/LevelselectionSurvival.h"
#include "menus/MenuHelpers.h"
#include "menus/MenusFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class LevelGridTest : public MenusTest {
protected:
    template <class Grid>
    Grid* grid(int buttons = 5) {
        // The name matters: clicks() finds this grid's sounds in the trace by it.
        SceneObject* o = script("Grid");
        auto* g = o->addComponent<Grid>();
        g->click = clickClip(assets);
        g->levelButton = levelButtons(buttons);
        g->loading = panel("Loading");
        g->lockDialog = panel("LockDialog");
        g->mainMenuScript = panel("MainMenuScript");
        g->mainMenuPanel = panel("MainMenuPanel");
        g->levelSurviavalPanel = panel("SurvivalPanel", true);
        // The grid's own object serves as its script object, so leaving the grid switches off the
        // component itself.
        g->levelSurvivalScript = o;
        // For the survival grid this branch is dropped at compile time, so that class need not
        // have these members.
        if constexpr (std::is_same_v<Grid, LevelselectionChallenge>) {
            g->levelChallengePanel = panel("ChallengePanel", true);
            g->levelChallengeScript = o;
            g->ModeSelectionPanel = panel("ModePanel", true);
            g->ModeSelectionScript = panel("ModeScript", true);
        }
        g->slide = t.create("Slider")->template addComponent<Slider>();
        // Switched on only after every reference is set, because the grid reads progress and
        // updates its locks when it becomes active.
        o->setActive(true);
        return g;
    }
    std::size_t clicks() { return traced("sound Grid"); }
};

TEST(LevelNumberParse, OnlyPlainDecimalsWithinTheGrid) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused. Leading zeros are fine, but signs, spaces
        // and trailing characters are not. 2147483648 is one more than the largest 32-bit int and
        // must be refused, not wrapped to a negative number.
        std::optional<int> want;
    } cases[] = {{"1", 1}, {"20", 20}, {"007", 7}, {"21", {}}, {"0", {}}, {"-1", {}}, {"+3", {}}, {" 3", {}},
                 {"3 ", {}}, {"3a", {}}, {"", {}}, {"99999999999", {}}, {"2147483648", {}}, {"1e1", {}}};
    for (const Case& c : cases) EXPECT_EQ(parseLevelNumber(c.text, 20), c.want) << '"' << c.text << '"';
}

TEST_F(LevelGridTest, FirstOpeningUnlocksLevelOneOnlyAndLockedTapsAreRefused) {
    auto* g = grid<LevelselectionSurvival>();
    // Nothing was stored before, so the first opening itself raises the count from 0 to 1.
    EXPECT_EQ(progress().unlockedLevelSurvival(), 1);
    EXPECT_EQ(progress().initMarker(), "1 0");
    // Button indexes start at 0 and levels at 1, so index 0 is level 1.
    EXPECT_FALSE(lockShown(g->levelButton[0]));
    EXPECT_TRUE(lockShown(g->levelButton[1]));
    g->LoadLevel("3");
    EXPECT_EQ(progress().levelSurvival(), 3);  // stored before the refusal
    EXPECT_TRUE(g->lockDialog->activeSelf());
    EXPECT_FALSE(g->loading->activeSelf());
    EXPECT_FALSE(g->leaving());
    EXPECT_EQ(t.log().count("3"), 1u);
}

TEST_F(LevelGridTest, StoredCountsOfZeroAndBelow) {
    progress().setUnlockedLevelChallenge(-2);
    auto* g = grid<LevelselectionChallenge>();
    // Only a count of 0 is treated as a first opening. With -2 even level 1 stays locked and its
    // tap is refused.
    EXPECT_EQ(progress().unlockedLevelChallenge(), -2);  // a negative count stays
    for (const auto& b : g->levelButton) EXPECT_TRUE(lockShown(b));
    g->LoadLevel("1");
    EXPECT_TRUE(g->lockDialog->activeSelf());
    EXPECT_EQ(activeScene(), "");
}

TEST_F(LevelGridTest, SurvivalTapOnAnUnlockedLevelLoadsOnceWithOneAdRequest) {
    progress().setUnlockedLevelSurvival(2);
    auto* g = grid<LevelselectionSurvival>();
    // Left on by hand, as after a refused tap, to show that a successful tap closes it.
    g->lockDialog->setActive(true);
    const std::size_t adsBefore = traced("interstitial.");
    const std::size_t clicksBefore = clicks();
    g->LoadLevel("2");
    const std::size_t adsAfterOne = traced("interstitial.");
    // Compared with the count before the tap, since opening the grid may leave trace lines too.
    // The count after the tap then serves to show that the ignored calls ask for nothing more.
    EXPECT_GT(adsAfterOne, adsBefore);
    EXPECT_EQ(clicks() - clicksBefore, 1u);
    EXPECT_TRUE(g->loading->activeSelf());
    EXPECT_FALSE(g->lockDialog->activeSelf());
    g->LoadLevel("1");   // second tap while loading: ignored
    g->BackButton();     // and so is Back
    EXPECT_EQ(traced("interstitial."), adsAfterOne);
    EXPECT_EQ(traced("video.show"), 0u);
    // Still 2, so the ignored tap on level 1 did not overwrite the stored level either.
    EXPECT_EQ(progress().levelSurvival(), 2);
    finishLoad();
    EXPECT_EQ(activeScene(), "GamePlaySurvival");
    EXPECT_EQ(traced("scene load GamePlaySurvival"), 1u);
}

TEST_F(LevelGridTest, ChallengeTapClicksTwiceAndLoadsItsScene) {
    auto* g = grid<LevelselectionChallenge>();
    const std::size_t clicksBefore = clicks();
    g->LoadLevel("1");
    // This grid plays its click twice for one tap, where the survival grid plays it once.
    EXPECT_EQ(clicks() - clicksBefore, 2u);
    EXPECT_EQ(progress().levelChallenge(), 1);
    EXPECT_TRUE(g->loading->activeSelf());
    g->LoadLevel("1");
    finishLoad();
    EXPECT_EQ(activeScene(), "GamePlayChallenge");
    EXPECT_EQ(traced("scene load GamePlayChallenge"), 1u);
}

TEST_F(LevelGridTest, BadLevelNamesAreOneErrorLineAndChangeNothing) {
    auto* g = grid<LevelselectionChallenge>(5);
    for (const char* bad : {"6", "abc", "", "-1", "2147483648"}) {
        // Cleared each time round, so the count of one line belongs to this name alone.
        t.log().clear();
        g->LoadLevel(bad);
        EXPECT_EQ(t.log().lines().size(), 1u) << t.log().joined();
        EXPECT_TRUE(t.log().contains(" LevelselectionChallenge.LoadLevel: not a level of this grid")) << t.log().joined();
    }
    // Unlike a locked level, which is stored before its refusal, a name outside the grid never
    // reaches the stored progress.
    EXPECT_EQ(progress().levelChallenge(), 0);
    EXPECT_FALSE(g->lockDialog->activeSelf());
    EXPECT_FALSE(g->leaving());
}

TEST_F(LevelGridTest, UnlockButtonRaisesByOneBeyondTheLastLevelAndStopsAtTheLimit) {
    auto* g = grid<LevelselectionChallenge>(3);
    for (int i = 0; i < 4; ++i) g->unlocklevelbutton();
    // The count starts at 1 from the first opening, and four presses make it 5, although this grid
    // has only 3 buttons. Code using the count as an index must allow for that.
    EXPECT_EQ(progress().unlockedLevelChallenge(), 5);
    EXPECT_EQ(g->unlockLevelNum, 5);
    EXPECT_EQ(progress().unlockAddChallenge(), 1);
    EXPECT_EQ(t.log().count("WORKING WORKING WORKING"), 4u);
    for (const auto& b : g->levelButton) EXPECT_FALSE(lockShown(b));
    progress().setUnlockedLevelChallenge(INT_MAX);
    g->unlocklevelbutton();
    // At the largest int the press leaves the count alone; adding one would overflow.
    EXPECT_EQ(progress().unlockedLevelChallenge(), INT_MAX);
}

TEST_F(LevelGridTest, BackFromEachGridSwitchesItsListAndAsksForTheRightAd) {
    auto* c = grid<LevelselectionChallenge>();
    uiButton(c->object(), "BackButton");
    pressInNextFrame("BackButton");
    pressInNextFrame("BackButton");  // ignored while the back routine runs
    t.step();  // the frame of the press: the routine waits one frame
    // The press was handled inside this frame, so the routine has started but switched nothing
    // yet. The panels go off in the next step.
    EXPECT_TRUE(c->ModeSelectionPanel->activeSelf());
    EXPECT_TRUE(c->leaving());
    t.step();
    for (const Ref<SceneObject>& off : {c->levelChallengePanel, c->levelSurviavalPanel, c->ModeSelectionPanel,
                                        c->ModeSelectionScript})
        EXPECT_FALSE(off->activeSelf()) << off->name();
    EXPECT_FALSE(c->object().activeSelf());
    EXPECT_TRUE(c->mainMenuScript->activeSelf());
    EXPECT_TRUE(c->mainMenuPanel->activeSelf());
    EXPECT_EQ(traced("video.show"), 0u);

    videoReady();
    auto* s = grid<LevelselectionSurvival>();
    s->BackButton();
    // One step is enough here, because BackButton() was called between frames and not from a press
    // within one.
    t.step();
    EXPECT_EQ(traced("video.show"), 1u);
    EXPECT_FALSE(s->levelSurviavalPanel->activeSelf());
    EXPECT_TRUE(s->mainMenuPanel->activeSelf());
    // Opened again, the grid takes taps again.
    s->object().setActive(true);
    // Becoming active again clears the flag; otherwise a grid left once would ignore every later
    // tap.
    EXPECT_FALSE(s->leaving());
}

}  // namespace
