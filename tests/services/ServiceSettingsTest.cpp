/*
 * Feeds settings and configuration JSON to the services and checks which values take effect and
 * which are reported. A settings object is applied key by key, so one bad key makes the call
 * return false without stopping the others. Configuration files follow the same pattern and can
 * carry service settings in a section of their own. The last test covers the frame-based queue
 * behind delayed answers.
 */
#include "platform/services/ServiceSettings.h"

#include <fstream>

#include "platform/services/GameServices.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

TEST_F(ServicesTest, EveryDocumentedKeyApplies) {
    // The frame counts run from 7 to 13 without repeats, so a key stored in the wrong field shows
    // up as a wrong number.
    const nlohmann::json all = nlohmann::json::parse(R"({
        "banner.fill": false, "banner.latencyFrames": 7, "banner.error": "Network Error",
        "interstitial.fill": false, "interstitial.latencyFrames": 8, "interstitial.error": "Internal error",
        "interstitial.action": "click",
        "rewarded.fill": false, "rewarded.latencyFrames": 9, "rewarded.error": "Timeout",
        "rewarded.result": "skipped", "rewarded.amount": 2.5, "rewarded.type": "gems",
        "video.ready": false, "video.rewarded.ready": false, "video.latencyFrames": 10, "video.result": "failed",
        "interstitialnet.cached": false, "interstitialnet.latencyFrames": 11, "interstitialnet.error": "Timeout",
        "interstitialnet.action": "dismiss",
        "showFrames": 12, "signIn": "refuse", "signIn.latencyFrames": 13, "signedIn": true, "share.choice": "Mail"
    })");
    ASSERT_TRUE(applyServiceSettings(tw.world(), all)) << tw.log().joined();
    const ServiceSettings& s = services.settings();
    EXPECT_FALSE(s.banner.fill);
    EXPECT_EQ(s.banner.latencyFrames, 7);
    EXPECT_EQ(s.banner.error, "Network Error");
    EXPECT_FALSE(s.interstitial.fill);
    EXPECT_EQ(s.interstitial.latencyFrames, 8);
    EXPECT_EQ(s.interstitial.error, "Internal error");
    EXPECT_EQ(s.interstitialAction, AdAction::Click);
    EXPECT_FALSE(s.rewarded.fill);
    EXPECT_EQ(s.rewarded.latencyFrames, 9);
    EXPECT_EQ(s.rewarded.error, "Timeout");
    EXPECT_EQ(s.rewardedResult, VideoResult::Skipped);
    EXPECT_EQ(s.rewardAmount, 2.5);
    EXPECT_EQ(s.rewardType, "gems");
    EXPECT_FALSE(s.videoReady);
    EXPECT_FALSE(s.videoRewardedReady);
    EXPECT_EQ(s.videoLatencyFrames, 10);
    EXPECT_EQ(s.videoResult, VideoResult::Failed);
    EXPECT_FALSE(s.interstitialNet.fill);
    EXPECT_EQ(s.interstitialNet.latencyFrames, 11);
    EXPECT_EQ(s.interstitialNet.error, "Timeout");
    EXPECT_EQ(s.interstitialNetAction, AdAction::Dismiss);
    EXPECT_EQ(s.showFrames, 12);
    EXPECT_FALSE(s.signInAccept);
    EXPECT_EQ(s.signInLatencyFrames, 13);
    // This key has no field in the settings; it acts directly on the game services object.
    EXPECT_TRUE(services.gameServices().authenticated());
    EXPECT_EQ(s.shareChoice, "Mail");
    // Keys are applied in sorted order, because a nlohmann::json object is kept as a sorted map:
    // banner.error precedes banner.fill although the text has them the other way round. Strings
    // are traced with quotes, booleans without.
    EXPECT_EQ(traced("services")[0], "0 services banner.error=\"Network Error\"");
    EXPECT_EQ(traced("services")[1], "0 services banner.fill=false");
}

TEST_F(ServicesTest, BadKeysAreOneErrorLineEachAndTheRestStillApplies) {
    // Only video.ready and showFrames are valid. The other seven are one unknown key, wrong types
    // for banner.fill and signIn, a latency of 0, a fractional latency, and unknown names for a
    // result and an error.
    const nlohmann::json mixed = nlohmann::json::parse(R"({
        "video.ready": false, "video.redy": true, "banner.fill": "yes", "banner.latencyFrames": 0,
        "video.latencyFrames": 2.5, "video.result": "won", "signIn": true, "interstitialnet.error": "Oops",
        "showFrames": 5
    })");
    EXPECT_FALSE(applyServiceSettings(tw.world(), mixed));
    EXPECT_EQ(errors().size(), 7u) << tw.log().joined();
    EXPECT_FALSE(services.settings().videoReady);
    EXPECT_EQ(services.settings().showFrames, 5);
    EXPECT_TRUE(services.settings().banner.fill);
    // Still the fixture's value: a rejected key leaves its field as it was.
    EXPECT_EQ(services.settings().banner.latencyFrames, 2);
    EXPECT_NE(tw.log().joined().find("error: services: unknown key 'video.redy'"), std::string::npos);
    // The top level must be an object, so even an empty array is refused.
    EXPECT_FALSE(applyServiceSettings(tw.world(), nlohmann::json::array()));
}

TEST_F(ServicesTest, TheShippedGameConfigReadsCleanly) {
    ASSERT_TRUE(services.loadConfig(QUORVEL_SOURCE_DIR "/assets/config/game.json")) << tw.log().joined();
    EXPECT_TRUE(errors().empty()) << tw.log().joined();
    const ServiceConfig& c = services.config();
    EXPECT_EQ(c.storeScheme, "market");
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(c.gameStorePage.rfind("market://", 0), 0u);
    EXPECT_FALSE(c.bannerId.empty());
    EXPECT_FALSE(c.videoGameId.empty());
}

TEST_F(ServicesTest, AGameConfigWithMistakesNamesEachOne) {
    TempDir dir;
    const std::string path = dir.file("game.json");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // loadConfig reads it. Six mistakes are expected: the empty bannerId, the non-boolean
    // videoTestMode, the unknown colour, the empty target list, the unknown sound section and the
    // number for video.ready.
    std::ofstream(path) << R"({ "ads": { "bannerId": "", "videoTestMode": "yes", "colour": 1 },
                                "share": { "targets": [] }, "sound": {},
                                "store": { "gamePage": "market://details?id=a.b" },
                                "services": { "video.ready": 3 } })";
    EXPECT_FALSE(services.loadConfig(path));
    EXPECT_EQ(errors().size(), 6u) << tw.log().joined();
    // The valid entry is kept even though the load as a whole reports failure.
    EXPECT_EQ(services.config().gameStorePage, "market://details?id=a.b");
    EXPECT_EQ(services.config().bannerId, "quorvel-banner-test-1");  // an empty id is refused
    std::ofstream(path) << "{ not json";
    // Text that does not parse and a file that does not exist both return false instead of
    // throwing.
    EXPECT_FALSE(services.loadConfig(path));
    EXPECT_FALSE(services.loadConfig(dir.file("missing.json")));
}

TEST_F(ServicesTest, NothingIsAnsweredInsideTheCallAndTimeScaleZeroPausesNothing) {
    // Delays count frames, not scaled time, so a paused game still gets its answers.
    tw.world().setTimeScale(0);
    int ran = 0;
    services.post(0, [&] { ++ran; });  // at least one frame later
    services.post(3, [&] { ++ran; });
    std::vector<int> chained;
    services.post(1, [&] {
        chained.push_back(frame());
        services.post(0, [&] { chained.push_back(frame()); });  // posted while delivering: next frame
    });
    // Even a delay of 0 does not run inside post; it behaves like 1 and runs at frame 1.
    EXPECT_EQ(ran, 0);
    stepTo(1);
    EXPECT_EQ(ran, 1);
    stepTo(3);
    EXPECT_EQ(ran, 2);
    // The inner post happens during delivery at frame 1 and runs at 2, so a callback that reposts
    // itself cannot keep one frame from ending.
    EXPECT_EQ(chained, (std::vector<int>{1, 2}));
    EXPECT_EQ(services.pending(), 0u);
}

}  // namespace
}  // namespace quorvel::test
