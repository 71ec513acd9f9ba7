/*
 * Checks how BannerNetController loads, shows and replaces banners, interstitials and rewarded
 * videos on the offline networks, mostly by counting the log lines its event handlers write.
 * Requests are answered some frames later, so the tests step the world between asking and
 * checking, and set the network's answers before the controller's first frame. The controller
 * registers itself in a class-wide instance, which the fixture empties before each test.
 */
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "platform/core/Trace.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class BannerNetControllerTest : public AdsTest {};

TEST_F(BannerNetControllerTest, StartLoadsOneRewardedVideoAndOneInterstitialAndNoBanner) {
    BannerNetController* c = bannerAds();
    EXPECT_EQ(BannerNetController::instance.get(), c);
    EXPECT_FALSE(c->object().survivesSceneLoads());  // marked before the first frame
    t.step();
    EXPECT_TRUE(c->object().survivesSceneLoads());
    // The interstitial is counted as soon as it is requested; whether it has loaded is checked
    // only after settle().
    EXPECT_EQ(banners().interstitialCount(), 1u);
    EXPECT_TRUE(liveBanners().empty());
    settle();
    EXPECT_TRUE(banners().isRewardedVideoLoaded());
    EXPECT_TRUE(banners().isInterstitialLoaded(c->interstitial()));
    EXPECT_EQ(count("HandleRewardBasedVideoLoaded event received"), 1u);
    EXPECT_EQ(count("HandleInterstitialLoaded event received."), 1u);
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerNetControllerTest, FailedLoadsAreLoggedWithTheNetworkMessage) {
    // The failures are set before the controller is created, because its first frame already sends
    // the rewarded and interstitial requests.
    services().settings().rewarded.fill = false;
    services().settings().rewarded.error = "No fill";
    services().settings().interstitial.fill = false;
    services().settings().interstitial.error = "Timeout";
    services().settings().banner.fill = false;
    services().settings().banner.error = "Network error";
    BannerNetController* c = bannerAds();
    t.step();
    c->RequestBanner();
    settle();
    EXPECT_EQ(count("HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1u);
    EXPECT_EQ(count("HandleInterstitialFailedToLoad event received with message: Timeout"), 1u);
    EXPECT_EQ(count("HandleFailedToReceiveAd event received with message: Network error"), 1u);
    // With the settle above this makes 25 frames, time for a retry to show up as a second line.
    settle(20);  // nothing retries a failed load
    EXPECT_EQ(count("HandleInterstitialFailedToLoad event received with message: Timeout"), 1u);
}

// One row of the table: the operation to call by name, and the size and position its banner must
// have.
struct Placement {
    const char* op;
    BannerSize size;
    BannerPosition position;
};

class BannerPlacements : public AdsTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(BannerPlacements, EachOperationPlacesOneBanner) {
    BannerNetController* c = bannerAds();
    t.step();
    // Calling by name also proves that the operation is registered. A false result ends the test
    // here, before the list of banners is read.
    ASSERT_TRUE(c->callOp(GetParam().op));
    auto live = liveBanners();
    // A banner is listed while it is still loading, so it can be checked before settle(). ASSERT
    // stops the test if the list is empty, which keeps live[0] valid.
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].size, GetParam().size);
    EXPECT_EQ(live[0].position, GetParam().position);
    EXPECT_EQ(live[0].adUnitId, "test-banner");
    settle();
    EXPECT_EQ(count("HandleAdLoaded event received."), 1u);
    EXPECT_TRUE(liveBanners()[0].visible);
}

// RequestBanner and BannerBC share the bottom centre and differ only in size, so the size check is
// what tells them apart. The last argument names each case after its operation; GoogleTest needs
// such names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, BannerPlacements,
                         ::testing::Values(Placement{"RequestBanner", BannerSize::SmartBanner, BannerPosition::BottomCenter},
                                           Placement{"BannerTL", BannerSize::Banner, BannerPosition::TopLeft},
                                           Placement{"BannerTR", BannerSize::Banner, BannerPosition::TopRight},
                                           Placement{"BannerTC", BannerSize::Banner, BannerPosition::TopCenter},
                                           Placement{"BannerBC", BannerSize::Banner, BannerPosition::BottomCenter},
                                           Placement{"BannerBL", BannerSize::Banner, BannerPosition::BottomLeft},
                                           Placement{"BannerBR", BannerSize::Banner, BannerPosition::BottomRight}),
                         [](const auto& info) { return std::string(info.param.op); });

TEST_F(BannerNetControllerTest, ANewBannerReplacesTheOldOneAndHideRemovesIt) {
    BannerNetController* c = bannerAds();
    t.step();
    c->BannerTR();
    c->RequestBanner();
    // No frame has passed since the two requests, so the first banner must have been removed by
    // the second call itself, not by a later event.
    auto live = liveBanners();
    ASSERT_EQ(live.size(), 1u);  // the top-right banner does not stay behind
    EXPECT_EQ(live[0].position, BannerPosition::BottomCenter);
    c->HideBanner();
    EXPECT_TRUE(liveBanners().empty());
    c->HideBanner();  // nothing left to hide: nothing happens
    settle();
    EXPECT_EQ(count("HandleAdLoaded event received."), 0u);  // destroyed before they loaded
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerNetControllerTest, HideBeforeAnyBannerDoesNothing) {
    BannerNetController* c = bannerAds();
    t.step();
    c->HideBanner();
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerNetControllerTest, ShowInterstitialShowsTheLoadedOneAndLoadsTheNext) {
    BannerNetController* c = bannerAds();
    // The first of these frames starts the loads and the others let the answers arrive, so no
    // separate step is needed.
    settle();
    const InterstitialHandle first = c->interstitial();
    ASSERT_TRUE(banners().isInterstitialLoaded(first));
    c->ShowInterstitial();
    // The handle changes within the call: `first` is on show while the new one loads, which makes
    // two interstitials. Loading the replacement also accounts for the second "Loaded" line below.
    EXPECT_NE(c->interstitial(), first);
    EXPECT_EQ(banners().interstitialCount(), 2u);
    EXPECT_EQ(count("Interstitial is not ready yet."), 0u);
    // Long enough for the ad to run its showFrames and for the closing event and the next load to
    // arrive.
    t.step(services().settings().showFrames + 5);
    EXPECT_EQ(count("HandleInterstitialOpened event received"), 1u);
    EXPECT_EQ(count("HandleInterstitialClosed event received"), 1u);
    EXPECT_EQ(count("HandleInterstitialLoaded event received."), 2u);
}

// Every Play requests an interstitial: the network keeps only the waiting one and the
// one last shown, however often the player asks.
TEST_F(BannerNetControllerTest, RepeatedRequestsAndShowsKeepAtMostTwoInterstitials) {
    BannerNetController* c = bannerAds();
    settle();
    // Five requests without a show must leave one interstitial, so each request has to drop the
    // one that was waiting.
    for (int i = 0; i < 5; ++i) {
        c->RequestInterstitial();
        settle();
    }
    EXPECT_EQ(banners().interstitialCount(), 1u);
    EXPECT_TRUE(banners().isInterstitialLoaded(c->interstitial()));
    for (int i = 0; i < 3; ++i) {
        c->ShowInterstitial();
        t.step(services().settings().showFrames + 5);
        // The next round can show an ad only if the replacement has loaded by then.
        settle();
    }
    EXPECT_EQ(banners().interstitialCount(), 2u);
    EXPECT_EQ(count("HandleInterstitialOpened event received"), 3u);
    EXPECT_EQ(count("HandleInterstitialClosed event received"), 3u);
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerNetControllerTest, ShowInterstitialBeforeItLoadedOnlyRequestsANewOne) {
    BannerNetController* c = bannerAds();
    // A single frame sends the request but leaves the interstitial unloaded, which is the case
    // under test.
    t.step();
    const InterstitialHandle first = c->interstitial();
    t.log().clear();
    c->ShowInterstitial();
    EXPECT_NE(c->interstitial(), first);
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"Interstitial is not ready yet."});
    settle();
    // The replacement has loaded by now, yet nothing opens: a show that came too early is not made
    // up for later.
    EXPECT_EQ(count("HandleInterstitialOpened event received"), 0u);
}

TEST_F(BannerNetControllerTest, RewardedVideoIsLoadedAgainAfterItCloses) {
    BannerNetController* c = bannerAds();
    settle();
    // Clearing the log drops the "Loaded" line of the first video, so the count of 1 further down
    // can only be the reload.
    t.log().clear();
    c->ShowRewardBasedVideo();
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"rewarded chL PARA"});
    t.step(services().settings().showFrames + 5);
    EXPECT_EQ(count("HandleRewardBasedVideoOpened event received"), 1u);
    EXPECT_EQ(count("HandleRewardBasedVideoStarted event received"), 1u);
    EXPECT_EQ(count("HandleRewardBasedVideoRewarded event received for 10 coins"), 1u);
    EXPECT_EQ(count("HandleRewardBasedVideoClosed event received"), 1u);
    EXPECT_EQ(count("HandleRewardBasedVideoLoaded event received"), 1u);  // the reload
    t.log().clear();
    c->ShowRewardBasedVideo();
    // This is the same single line as for the first show, so the reloaded video was ready; a video
    // that is not ready gives two other lines.
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"rewarded chL PARA"});
}

TEST_F(BannerNetControllerTest, RewardedVideoNotReady) {
    services().settings().rewarded.fill = false;
    BannerNetController* c = bannerAds();
    settle();
    t.log().clear();
    c->ShowRewardBasedVideo();
    EXPECT_EQ(t.log().lines(),
              (std::vector<std::string>{"rewarded NAI CHALA", "Reward based video ad is not ready yet."}));
}

TEST_F(BannerNetControllerTest, ASecondCopyFromAReloadedSceneRemovesItself) {
    BannerNetController* first = bannerAds();
    // The controller is marked to survive only during its first frame, so it must be stepped
    // before the scene is unloaded.
    settle();
    t.world().unloadScene();  // the splash is loaded again
    BannerNetController* second = bannerAds();
    EXPECT_TRUE(second->isDuplicate());
    EXPECT_EQ(BannerNetController::instance.get(), first);
    settle();
    EXPECT_EQ(t.world().findComponents<BannerNetController>(true).size(), 1u);
    EXPECT_EQ(banners().interstitialCount(), 1u);  // the copy loaded nothing
    t.log().clear();
    first->ShowRewardBasedVideo();
    t.step(services().settings().showFrames + 5);
    // The events still reach the first controller, and only once: the copy neither added handlers
    // of its own nor took the first one's away when it was removed.
    EXPECT_EQ(count("HandleRewardBasedVideoClosed event received"), 1u);
    EXPECT_EQ(t.log().linesStartingWith("warning: ").size(), 0u) << t.log().joined();
}

TEST_F(BannerNetControllerTest, EventsForADestroyedControllerAreDropped) {
    BannerNetController* c = bannerAds();
    t.step();
    c->RequestBanner();
    // The banner, the video and the interstitial are still pending here, so their answers arrive
    // after the controller is gone and must not reach its handlers.
    t.world().destroy(&c->object());
    settle();
    EXPECT_EQ(count("HandleAdLoaded event received."), 0u);
    EXPECT_EQ(count("HandleRewardBasedVideoLoaded event received"), 0u);
    EXPECT_TRUE(BannerNetController::instance.empty());
}

}  // namespace
