/*
 * Drives the CallingAds facade and the components around it against simulated ad networks, then
 * checks the log, the live banners and the network state. Calls go from the facade to the
 * BannerNetController slot, to its Video or to the interstitial network, and results come back
 * some frames later. Tests therefore step the world between a call and its check. The static flags
 * on Video and the instance slots are shared state, and the log is cleared wherever a test
 * compares it whole.
 */
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "ads/chacheCalls.h"
#include "platform/gfx/Camera.h"
#include "platform/physics/BoxShape.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class CallingAdsTest : public AdsTest {};

// The second facade takes the slot over from the first without an error. Destroying the holder
// empties the slot instead of handing it back to the older facade, which still exists.
TEST_F(CallingAdsTest, PublishesItselfAndTheLatestWins) {
    CallingAds* a = facade();
    EXPECT_EQ(CallingAds::instance.get(), a);
    CallingAds* b = facade();
    EXPECT_EQ(CallingAds::instance.get(), b);
    t.world().destroy(&b->object());
    t.step();
    EXPECT_TRUE(CallingAds::instance.empty());  // a weak slot: never a dangling facade
}

TEST_F(CallingAdsTest, BannerOperationsForwardToTheController) {
    BannerNetController* c = bannerAds();
    CallingAds* ads = facade();
    settle();
    ads->bannerTR();
    ASSERT_EQ(liveBanners().size(), 1u);
    EXPECT_EQ(liveBanners()[0].position, BannerPosition::TopRight);
    ads->bannerBL();
    // The count stays at one because a new placement replaces the banner on screen instead of
    // adding a second.
    ASSERT_EQ(liveBanners().size(), 1u);
    EXPECT_EQ(liveBanners()[0].position, BannerPosition::BottomLeft);
    ads->HideBaner();
    EXPECT_TRUE(liveBanners().empty());
    // The handle is taken before the call, since a changed handle is the sign that a new
    // interstitial was requested.
    const InterstitialHandle before = c->interstitial();
    ads->ShowBannerNetInterstitial();
    EXPECT_NE(c->interstitial(), before);
    t.log().clear();
    ads->rewardedadd();
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"rewarded chL PARA"});
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

// No bannerAds() call here, so the controller slot is empty. Each forwarded call writes one line
// naming the method and the slot, and the second call still runs after the first has failed.
TEST_F(CallingAdsTest, AnEmptyControllerSlotIsOneErrorLineAndTheCallerGoesOn) {
    CallingAds* ads = facade();
    ads->ShowBannerNetInterstitial();
    ads->HideBaner();
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              (std::vector<std::string>{
                  "error: CallingAds.ShowBannerNetInterstitial: empty reference 'BannerNetController.instance'",
                  "error: CallingAds.HideBaner: empty reference 'BannerNetController.instance'"}));
}

TEST_F(CallingAdsTest, PlainVideoAd) {
    CallingAds* ads = facade();
    ads->ShowVideoNetAd();  // not initialised: not ready
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{" videonet No Add"});
    // The finished flag is set even though no video was shown. It is put back by hand below, as it
    // would otherwise hide whether the second, successful call touches it.
    EXPECT_TRUE(Video::videoFinished);
    Video::videoFinished = false;
    videoReady();
    t.log().clear();
    ads->ShowVideoNetAd();
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{" videonet add"});
    EXPECT_TRUE(videoNet().showing());
    EXPECT_FALSE(Video::videoFinished);
}

// One outcome of a rewarded offer. The result matters only when the video is ready, and the lines
// are the complete expected log in order.
struct RewardedCase {
    const char* name;
    bool ready;
    VideoResult result;
    std::vector<std::string> lines;
};

class RewardedVideo : public AdsTest, public ::testing::WithParamInterface<RewardedCase> {};

// The settings are in place before the network is made ready and the offer is made. The finished
// flag ends up true in each row, including the failed and the not-ready one.
TEST_P(RewardedVideo, LogsTheOfferAndItsResult) {
    const RewardedCase& c = GetParam();
    services().settings().videoRewardedReady = c.ready;
    services().settings().videoResult = c.result;
    CallingAds* ads = facade();
    videoReady();
    t.log().clear();
    ads->ShowVideoNetRewarded();
    // The result comes when the video leaves the screen after showFrames frames; the five extra
    // frames leave room for its delivery.
    t.step(services().settings().showFrames + 5);
    EXPECT_EQ(t.log().lines(), c.lines);
    EXPECT_TRUE(Video::videoFinished);
}

// Of the four rows, Finished alone adds "Level Unlock". NotReady also carries a Finished result,
// which shows that it goes unused when nothing is played.
INSTANTIATE_TEST_SUITE_P(
    Table, RewardedVideo,
    ::testing::Values(
        RewardedCase{"Finished", true, VideoResult::Finished,
                     {"True", " RewardedAds Loaded", "The ad was successfully shown.", "Level Unlock"}},
        RewardedCase{"Skipped", true, VideoResult::Skipped,
                     {"True", " RewardedAds Loaded", "The ad was skipped before reaching the end."}},
        RewardedCase{"Failed", true, VideoResult::Failed,
                     {"True", " RewardedAds Loaded", "The ad failed to be shown."}},
        RewardedCase{"NotReady", false, VideoResult::Finished, {"False", " Rewarded Sprru No Add"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that match no known result, above or below the range, must neither write a line nor mark
// the video as finished.
TEST_F(CallingAdsTest, AnUnknownShowResultChangesNothing) {
    CallingAds* ads = facade();
    ads->video().HandleShowResult(7);
    ads->video().HandleShowResult(-1);
    EXPECT_TRUE(t.log().lines().empty());
    EXPECT_FALSE(Video::videoFinished);
}

TEST_F(CallingAdsTest, AResultForAFacadeWhoseSceneIsGoneIsDropped) {
    CallingAds* ads = facade();
    videoReady();
    ads->ShowVideoNetRewarded();
    t.world().unloadScene();  // the level is left while the video plays
    // Cleared after the unload, so that the single warning counted below belongs to the frames in
    // which the late result arrives.
    t.log().clear();
    t.step(services().settings().showFrames + 5);
    EXPECT_EQ(count("The ad was successfully shown."), 0u);
    EXPECT_EQ(t.log().linesStartingWith("warning: ").size(), 1u) << t.log().joined();
    EXPECT_FALSE(Video::videoFinished);
}

// With nothing cached, the first call merely requests the "Default" location. Once caching has
// settled, the same call finds it and shows the ad.
TEST_F(CallingAdsTest, InterstitialNetworkAdIsCachedFirstAndShownOnALaterCall) {
    CallingAds* ads = facade();
    ads->ShowInterstitialNetAd();
    EXPECT_FALSE(interNet().showing());
    settle();
    EXPECT_TRUE(interNet().hasCachedInterstitial("Default"));
    ads->ShowInterstitialNetAd();
    settle();
    EXPECT_TRUE(interNet().showing());
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(CallingAdsTest, SceneVideoInitialisesTheNetworkWhenItStarts) {
    SceneObject* o = t.create("VideoButton");
    auto* v = o->addComponent<Video>();
    // The fields are filled in before the first step, because the component starts in that step
    // and hands the game id to the network.
    v->VideoNetGameId = "test-game";
    v->TestMode = true;
    EXPECT_FALSE(Video::ifVideoDialogue);
    t.step();
    EXPECT_TRUE(Video::ifVideoDialogue);
    EXPECT_TRUE(videoNet().isInitialized());
    EXPECT_EQ(videoNet().gameId(), "test-game");
    EXPECT_EQ(count("Initilaised"), 1u);
}

// The tap finds the dialogue by its exact name, "(Clone)" included. The object is looked up again
// one frame after the tap, when the removal has taken effect.
TEST_F(CallingAdsTest, TapOnAVideoObjectStartsTheRewardedAdAndRemovesTheDialogue) {
    SceneObject* o = t.create("VideoButton");
    o->addComponent<Video>()->VideoNetGameId = "test-game";
    SceneObject* dialogue = t.create("VideoAdDialogue(Clone)");
    t.step(services().settings().videoLatencyFrames + 2);
    t.log().clear();
    o->getComponent<Video>()->onTap();
    EXPECT_EQ(t.log().lines(), (std::vector<std::string>{"True", " RewardedAds Loaded"}));
    t.step();
    EXPECT_EQ(t.world().find("VideoAdDialogue(Clone)"), nullptr);
    (void)dialogue;
    // Without a dialogue the tap still starts the ad.
    t.step(services().settings().showFrames + 5);
    // The first video has run out by now, so the second tap meets a free network; clearing drops
    // the lines its result wrote.
    t.log().clear();
    o->getComponent<Video>()->onTap();
    EXPECT_EQ(t.log().lines(), (std::vector<std::string>{"True", " RewardedAds Loaded"}));
}

// Here onTap() is not called directly: a pointer press has to travel through the tagged camera and
// hit the box ten units ahead before the Video component hears of it.
TEST_F(CallingAdsTest, ThePlayersTapOnTheVideoObjectReachesIt) {
    SceneObject* cam = t.create("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    SceneObject* o = t.create("VideoButton");
    o->setPosition(Vec3(0, 0, 10));
    o->addComponent<BoxShape>()->size = Vec3(2);
    o->addComponent<Video>()->VideoNetGameId = "test-game";
    t.step(services().settings().videoLatencyFrames + 2);
    t.log().clear();
    t.input().feedPointer("down", Vec2(640, 360));
    t.step();
    EXPECT_EQ(t.log().lines(), (std::vector<std::string>{"True", " RewardedAds Loaded"}));
}

// One step starts the component and settle() lets the requests finish. "Default" stays uncached,
// since that location is requested by the facade's own interstitial call.
TEST_F(CallingAdsTest, CacheCallsCacheTheThreeLocationsOnStart) {
    t.create("Cache")->addComponent<chacheCalls>();
    t.step();
    settle();
    EXPECT_TRUE(interNet().hasCachedInterstitial("Main Menu"));
    EXPECT_TRUE(interNet().hasCachedInterstitial("GameLoopEnd"));
    EXPECT_TRUE(interNet().hasCachedInterstitial("Static"));
    EXPECT_FALSE(interNet().hasCachedInterstitial("Default"));
}

}  // namespace
