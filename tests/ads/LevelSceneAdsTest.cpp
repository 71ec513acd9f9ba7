// The level scene's ad points after a cold start through the splash, so the
// video network is initialised as in a real run.
#include <gtest/gtest.h>

#include "ads/SceneAdsFixture.h"
#include "platform/core/Trace.h"
#include "platform/scene/SceneManager.h"
#include "play/GamePlay.h"
#include "play/GamePlayManager.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Starts the level scene from its file with the ad networks already loaded by the splash.
class LevelScene : public SceneAdsTest {
protected:
    // Stores level 1 and the time-over count first, so that the level scene finds them. The splash
    // comes before the level because its objects initialise the networks. The log is cleared last,
    // leaving the tests just what the level writes. A failed ASSERT leaves this helper but not the
    // calling test.
    void level(int timeovers) {
        t.prefs().writeInt("LevelSurvival", 1);
        t.prefs().writeInt("timeover", timeovers);
        load("Splash");
        load("GamePlaySurvival");
        ASSERT_NE(GamePlay::instance.get(), nullptr);
        t.log().clear();
    }
};

// The settings are JSON text for the simulated services; the lines are the ad output expected in
// order.
struct OfferCase {
    const char* name;
    const char* settings;
    std::vector<std::string> lines;
};

class TimeOverOffer : public LevelScene, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(TimeOverOffer, SecondTimeOverOffersTheRewardedVideoWithEachResult) {
    level(1);
    // Applied after the scenes have loaded and before the time runs out, so the outcome is fixed
    // by the time the offer is made.
    applyServiceSettings(t.world(), nlohmann::json::parse(GetParam().settings));
    // 600 frames of 0.25 s are 150 s. The limit of 92 s falls at frame 368, which leaves 232
    // frames for the 120 that the video takes.
    t.step(600, 0.25);  // past the time limit (92 s) and the video on screen (120 frames)
    EXPECT_EQ(t.prefs().readInt("timeover"), 2);
    std::vector<std::string> ads;
    // A real scene logs other things too, so the ad lines are picked out. The prefix " R" catches
    // both " RewardedAds Loaded" and " Rewarded Sprru No Add".
    for (const std::string& l : t.log().lines())
        if (l == "True" || l == "False" || l.rfind(" R", 0) == 0 || l.rfind("The ad", 0) == 0 || l == "Level Unlock")
            ads.push_back(l);
    EXPECT_EQ(ads, GetParam().lines) << t.log().joined();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeOverOffer,
    ::testing::Values(
        OfferCase{"Finished", R"({"video.result": "finished"})",
                  {"True", " RewardedAds Loaded", "The ad was successfully shown.", "Level Unlock"}},
        OfferCase{"Skipped", R"({"video.result": "skipped"})",
                  {"True", " RewardedAds Loaded", "The ad was skipped before reaching the end."}},
        OfferCase{"Failed", R"({"video.result": "failed"})",
                  {"True", " RewardedAds Loaded", "The ad failed to be shown."}},
        OfferCase{"NotReady", R"({"video.rewarded.ready": false})", {"False", " Rewarded Sprru No Add"}}),
    [](const auto& info) { return std::string(info.param.name); });

// 400 frames of 0.25 s make 100 s, past the 92 s limit. The stored count goes from 0 to 1, which
// is odd, so neither the loaded nor the not-ready line may appear.
TEST_F(LevelScene, FirstTimeOverOffersNothing) {
    level(0);
    t.step(400, 0.25);
    EXPECT_EQ(t.prefs().readInt("timeover"), 1);
    EXPECT_EQ(count(" RewardedAds Loaded") + count(" Rewarded Sprru No Add"), 0u);
}

// The splash has given the interstitial time to load, so restart() shows it instead of logging
// that it isn't ready. The opened event follows within ten frames.
TEST_F(LevelScene, RestartShowsTheLoadedBannerNetworkInterstitial) {
    level(0);
    GamePlay::instance->restart();
    EXPECT_EQ(count("Interstitial is not ready yet."), 0u);
    t.step(10);
    EXPECT_EQ(count("HandleInterstitialOpened event received"), 1u) << t.log().joined();
}

// With the network initialised, the menu button leads to a video on screen and not to the "
// videonet No Add" line.
TEST_F(LevelScene, MenuShowsThePlainVideoAd) {
    level(0);
    GamePlay::instance->Menu();
    EXPECT_EQ(count(" videonet add"), 1u);
    EXPECT_TRUE(videoNet().showing());
}

// The companion button handler: the scene "Gameplay" with no progress display, no ad, no click
// and the time scale left as it was.
TEST_F(LevelScene, GamePlayManagerRestartLoadsGameplayAndNothingElse) {
    level(0);
    auto* manager = t.world().findComponent<GamePlayManager>();
    ASSERT_NE(manager, nullptr);
    // A value other than 1, so that a reset of the time scale on restart would be noticed.
    t.world().setTimeScale(0.5);
    Trace::get().startCapture();
    manager->Restart();
    // The scene is loaded over several frames. The limit of 600 keeps a load that doesn't finish
    // from hanging the test; the check of the active scene then reports it.
    for (int i = 0; i < 600 && SceneManager::of(t.world()).activeScene() != "Gameplay"; ++i) t.step();
    const std::vector<std::string> trace = Trace::get().captured();
    Trace::get().stopCapture();
    EXPECT_EQ(SceneManager::of(t.world()).activeScene(), "Gameplay");
    EXPECT_EQ(t.world().time().timeScale, 0.5);
    // The trace started just before Restart(), so ad calls or a click sound in it could come only
    // from the restart and the load that follows.
    for (const std::string& l : trace) {
        EXPECT_EQ(l.find(" ads "), std::string::npos) << l;
        EXPECT_EQ(l.find("oneshot uiClick"), std::string::npos) << l;
    }
    EXPECT_EQ(count(" videonet add") + count("Interstitial is not ready yet."), 0u);
    ASSERT_NE(GamePlay::instance.get(), nullptr);
    EXPECT_EQ(GamePlay::instance->levelPrefs, 1) << "the new scene's controller plays the stored level";
}

}  // namespace
