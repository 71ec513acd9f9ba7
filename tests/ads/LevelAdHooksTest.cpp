/*
 * Checks when a level asks for ads: on completion, on time-over and on the restart, next and menu
 * buttons. Each test builds an AdLevel, sets stored counts before start(), plays to the outcome
 * and counts the lines that the ad calls leave in the log. The counts "wincount" and "timeover"
 * live in the preferences and decide whether an outcome brings an ad. A missing facade is covered
 * as well and must not hold up the level.
 */
#include <gtest/gtest.h>

#include "ads/BannerNetController.h"
#include "ads/CallingAds.h"
#include "ads/Video.h"
#include "platform/services/BannerNetwork.h"
#include "platform/services/Services.h"
#include "play/LevelFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The video network stays uninitialised, so each facade video call leaves its not-ready line.
constexpr const char* kVideoAd = " videonet No Add";
// The not-ready path of the rewarded offer writes "False" as well, so the time-over test can count
// both lines.
constexpr const char* kRewardedOffer = " Rewarded Sprru No Add";

// Sets up a level with a facade and no banner controller. The static slots and the finished flag
// outlive a single test, so they are reset first, and the facade is created after that because the
// reset would otherwise empty its slot.
struct AdLevel {
    explicit AdLevel(LevelSetup setup = {}) : f(std::move(setup)) {
        BannerNetController::instance.reset();
        CallingAds::instance.reset();
        Video::videoFinished = false;
        f.t.create("CallingAds")->addComponent<CallingAds>();
    }
    // Optional, for tests whose buttons ask the banner network for an interstitial. It has to be
    // called before start(), as the tests do, so that the ids are set when the controller starts.
    void withBannerAds() {
        auto* c = f.t.create("BannerAds")->addComponent<BannerNetController>();
        c->inter_ID = "test-interstitial";
        c->Reward_Video_ID = "test-rewarded";
    }
    std::size_t count(const char* line) { return f.t.log().count(line); }
    LevelFixture f;
};

// The ad is due when the count after the outcome is even: a stored 1 becomes 2 and brings one, a
// stored 2 becomes 3 and doesn't.
struct ParityCase {
    int before;  // stored count before this outcome
    bool ad;
};

TEST(LevelAdHooks, EverySecondCompletionBringsAVideoAdJustBeforeTheDialog) {
    for (ParityCase c : {ParityCase{0, false}, {1, true}, {2, false}, {5, true}}) {
        SCOPED_TRACE(c.before);
        AdLevel level({.levels = {{.rounds = 3, .targets = 1}}});
        // Zero is not written, so that row also covers a player who has no stored count yet.
        if (c.before) level.f.t.prefs().writeInt("wincount", c.before);
        level.f.start();
        level.f.aimAt(level.f.target(0));
        level.f.fire();
        // One hit completes this level, but dialog and ad wait for the completion delay. It ends
        // between 3.0 and 3.4 seconds after the shot, which is why the run is split in two.
        level.f.t.run(3.0);
        EXPECT_EQ(level.count(kVideoAd), 0u);  // not before the completion delay
        level.f.t.run(0.4);
        EXPECT_TRUE(level.f.complete->activeSelf());
        EXPECT_EQ(level.count(kVideoAd), c.ad ? 1u : 0u);
        EXPECT_EQ(level.f.pref("wincount"), c.before + 1);
    }
}

// A time limit of zero ends the level at once, so two frames are enough to reach the time-over
// dialog. The count goes up whether or not an offer is made.
TEST(LevelAdHooks, EverySecondTimeOverOffersARewardedVideo) {
    for (ParityCase c : {ParityCase{0, false}, {1, true}, {3, true}, {4, false}}) {
        SCOPED_TRACE(c.before);
        AdLevel level({.levels = {{.time = 0}}});
        if (c.before) level.f.t.prefs().writeInt("timeover", c.before);
        level.f.start();
        level.f.t.step(2);
        EXPECT_TRUE(level.f.timeOver->activeSelf());
        EXPECT_EQ(level.count(kRewardedOffer), c.ad ? 1u : 0u);
        EXPECT_EQ(level.count("False"), c.ad ? 1u : 0u);
        EXPECT_EQ(level.f.pref("timeover"), c.before + 1);
    }
}

TEST(LevelAdHooks, CompletionsAndTimeOversKeepSeparateCounts) {
    AdLevel level({.levels = {{.time = 0}}});
    level.f.t.prefs().writeInt("wincount", 2);
    level.f.start();
    level.f.t.step(2);
    EXPECT_EQ(level.count(kRewardedOffer), 0u);  // first time-over, whatever the wins
}

// Each block has its own level, so one button can't influence the next. restart() and Next() turn
// to the banner network, while Menu() plays the plain video and therefore needs no banner
// controller.
TEST(LevelAdHooks, LeavingButtonsAskForTheirAds) {
    {
        AdLevel level;
        level.withBannerAds();
        level.f.start();
        const InterstitialHandle before = BannerNetController::instance->interstitial();
        level.f.game->restart();
        // A new one is asked for; the one it replaces (never shown) is let go.
        EXPECT_NE(BannerNetController::instance->interstitial(), before);
        EXPECT_EQ(Services::of(level.f.t.world()).banners().interstitialCount(), 1u);
        // The level has barely started, so the interstitial hasn't loaded; the request is logged
        // as not ready instead of being shown.
        EXPECT_EQ(level.count("Interstitial is not ready yet."), 1u);
        EXPECT_EQ(level.f.t.world().time().timeScale, 1.0f);
    }
    {
        AdLevel level;
        level.withBannerAds();
        level.f.start();
        level.f.game->Next();
        EXPECT_EQ(level.count("Interstitial is not ready yet."), 1u);
        // The ad request doesn't get in the way of the progress: level 2 is stored in the same
        // call.
        EXPECT_EQ(level.f.pref("LevelSurvival"), 2);
    }
    {
        AdLevel level;
        level.f.start();
        level.f.game->Menu();
        EXPECT_EQ(level.count(kVideoAd), 1u);
        EXPECT_TRUE(level.f.loading->activeSelf());
    }
}

TEST(LevelAdHooks, WithoutAFacadeTheLevelGoesOnAfterOneErrorLine) {
    AdLevel level({.levels = {{.time = 0}}});
    level.f.t.world().destroy(&CallingAds::instance->object());
    // With 1 stored, this time-over is the second and asks for an ad, so the empty facade slot is
    // really reached.
    level.f.t.prefs().writeInt("timeover", 1);
    level.f.start();
    level.f.t.step(2);
    EXPECT_TRUE(level.f.timeOver->activeSelf());
    EXPECT_EQ(level.f.t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: GamePlay.HandleAdsOnTimeOver: empty reference 'CallingAds.instance'"});
    level.f.game->Menu();
    EXPECT_TRUE(level.f.loading->activeSelf());
}

}  // namespace
