// The ad objects as the real scene files place them, through scene loads.
#include <gtest/gtest.h>

#include "ads/SceneAdsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class SceneRun : public SceneAdsTest {
protected:
    // Sends one dismiss event and returns how many lines it left: 1 means a single subscribed
    // listener, 2 would mean a doubled one. The dismiss event is handy here because it doesn't
    // bring a banner back. Earlier log lines are lost.
    std::size_t injectedLines() {
        t.log().clear();
        interNet().inject(NetEvent{NetEventKind::didDismissInterstitial, "Default", ImpressionError::Internal, 0});
        t.step();
        return count("[InterstitialNet] didDismissInterstitial: Default");
    }
};

// After a single load the networks are initialised and the ads cached, yet no banner is on screen,
// since showing one takes a separate call.
TEST_F(SceneRun, ColdStartThroughTheSplash) {
    load("Splash");
    EXPECT_TRUE(videoNet().isInitialized());
    EXPECT_EQ(count("Initilaised"), 1u);
    EXPECT_TRUE(banners().isRewardedVideoLoaded());
    ASSERT_TRUE(BannerNetController::instance);
    EXPECT_TRUE(banners().isInterstitialLoaded(BannerNetController::instance->interstitial()));
    for (const char* at : {"Main Menu", "GameLoopEnd", "Static"}) EXPECT_TRUE(interNet().hasCachedInterstitial(at)) << at;
    EXPECT_TRUE(liveBanners().empty());
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(SceneRun, MainMenuLoadedThreeTimesKeepsEveryEventLoggedOnce) {
    load("Splash");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        load("MainMenu");
        ASSERT_NE(CallingAds::instance.get(), nullptr);
        // The menu needs the "BannerAds" object for its facade calls, so it must be found after
        // each load, not just the first.
        EXPECT_NE(t.world().find("BannerAds"), nullptr);
        EXPECT_EQ(injectedLines(), 1u);
    }
    // After the last load the current facade still reaches the controller, which shows that its
    // link survived the scene changes.
    CallingAds::instance->bannerTR();
    ASSERT_EQ(liveBanners().size(), 1u);
    EXPECT_EQ(liveBanners()[0].position, BannerPosition::TopRight);
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

// The controller pointer is kept from the first load and compared after three returns, so the
// original must survive, not a later copy.
TEST_F(SceneRun, SplashLoadedAgainBringsNoSecondControllerOrListener) {
    load("Splash");
    BannerNetController* first = BannerNetController::instance.get();
    for (int i = 0; i < 3; ++i) {
        load("MainMenu");
        load("Splash");
    }
    EXPECT_EQ(BannerNetController::instance.get(), first);
    EXPECT_EQ(t.world().findComponents<BannerNetController>(true).size(), 1u);
    EXPECT_EQ(t.world().findComponents<InterstitialListeners>(true).size(), 1u);
    EXPECT_EQ(injectedLines(), 1u);
    EXPECT_EQ(banners().interstitialCount(), 1u);  // the copies loaded nothing
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

}  // namespace
