/*
 * Drives the video ad service frame by frame and checks when placements become ready and when a
 * show's result reaches its callback. Placements load two frames after initialize, a started show
 * reports three frames after the call, and a refused one reports Failed on the next frame. Results
 * are recorded as frame number and name, such as "5 Finished", and refused calls are counted
 * through the log. The order is initialize, wait, show, wait, because a placement is not ready
 * while it loads, nor just after a show.
 */
#include "platform/services/VideoNetwork.h"

#include "platform/services/OverlayStack.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

class VideoNetworkTest : public ServicesTest {
protected:
    VideoNetwork& net = services.video();
    // The callback is tied to listener, so a test that destroys listener also cuts off the result.
    VideoNetwork::ResultCallback result() {
        return {listener, [this](VideoResult r) { note(enumName(r)); }};
    }
};

TEST_F(VideoNetworkTest, PlacementsBecomeReadyAfterInitialisationByTheirSettings) {
    EXPECT_FALSE(net.isReady());
    services.settings().videoRewardedReady = false;
    net.initialize("quorvel-video-test-1", true);
    EXPECT_TRUE(net.isInitialized());
    EXPECT_TRUE(net.testMode());
    stepTo(1);
    EXPECT_FALSE(net.isReady());
    stepTo(2);
    EXPECT_TRUE(net.isReady());
    EXPECT_TRUE(net.isReady("video"));
    EXPECT_FALSE(net.isReady("rewardedVideo"));
    // No step follows this change, so isReady goes by the setting at the time of the call, not by
    // a copy taken at initialisation.
    services.settings().videoRewardedReady = true;
    EXPECT_TRUE(net.isReady("rewardedVideo"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(VideoNetworkTest, ShowResultsArriveWhenTheVideoEnds) {
    struct Case {
        const char* result;
        const char* want;
    };
    for (const Case& c : {Case{"finished", "Finished"}, Case{"skipped", "Skipped"}, Case{"failed", "Failed"}}) {
        SCOPED_TRACE(c.result);
        ASSERT_TRUE(applyServiceSettings(tw.world(), {{"video.result", c.result}}));
        // One world serves all three cases, so only the first pass initialises. The two-frame wait
        // below covers that first load and, on later passes, the refill after the previous show:
        // shows at frames 2, 7 and 12 report at 5, 10 and 15.
        if (!net.isInitialized()) net.initialize("g", false);
        stepTo(frame() + 2);
        ASSERT_TRUE(net.isReady("rewardedVideo"));
        events.clear();
        const int shownAt = frame();
        net.show("rewardedVideo", result());
        EXPECT_TRUE(net.showing());
        EXPECT_FALSE(net.isReady("rewardedVideo"));
        ASSERT_NE(services.overlays().find("video"), nullptr);
        stepTo(shownAt + 3);
        EXPECT_EQ(events, std::vector<std::string>{std::to_string(shownAt + 3) + " " + c.want});
        EXPECT_FALSE(net.showing());
    }
    EXPECT_TRUE(errors().empty());
}

TEST(VideoNetworkTable, ShowsThatCannotStartReportFailedOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(VideoNetwork&, ServiceSettings&)> setup;
        const char* placement;
    };
    const std::vector<Case> cases{
        {"not initialised", [](VideoNetwork&, ServiceSettings&) {}, "rewardedVideo"},
        {"placement not ready", [](VideoNetwork& n, ServiceSettings& s) {
             n.initialize("g", true);
             s.videoReady = false;
         },
         "video"},
        {"unknown placement", [](VideoNetwork& n, ServiceSettings&) { n.initialize("g", true); }, "bonusVideo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld local;
        Services& sv = Services::of(local.world());
        c.setup(sv.video(), sv.settings());
        // Five frames outlast the two-frame load, so a show fails for its case's reason and not
        // for coming too early. The call is made in frame 5, hence "6 Failed".
        for (int i = 0; i < 5; ++i) local.step();
        Component* owner = local.create("Owner")->addComponent<Component>();
        std::vector<std::string> got;
        sv.video().show(c.placement, {owner, [&](VideoResult r) {
                                          got.push_back(std::to_string(local.world().time().frame) + " " + enumName(r));
                                      }});
        EXPECT_TRUE(got.empty());  // never inside the call
        // One frame is enough for the report; the two extra would expose a second one.
        local.step(3);
        EXPECT_EQ(got, std::vector<std::string>{"6 Failed"});
        EXPECT_EQ(local.log().linesStartingWith("error: VideoNetwork.show").size(), 1u) << local.log().joined();
    }
}

TEST_F(VideoNetworkTest, ASecondShowWhileOneIsOnScreenFailsAndThePlacementRefills) {
    net.initialize("g", true);
    stepTo(2);
    net.show("video", result());
    net.show("rewardedVideo", result());
    stepTo(3);
    EXPECT_EQ(events, std::vector<std::string>{"3 Failed"});
    stepTo(5);
    EXPECT_EQ(events, (std::vector<std::string>{"3 Failed", "5 Finished"}));
    EXPECT_FALSE(net.isReady());  // fetching the next one
    stepTo(7);
    EXPECT_TRUE(net.isReady());
    net.show();  // no callback: nothing to report to
    // Shown at frame 7, the video ends at 10, so by 12 a stray report would be in events.
    stepTo(12);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(VideoNetworkTest, InitialisationNeedsAGameIdAndHappensOnce) {
    net.initialize("", true);
    EXPECT_FALSE(net.isInitialized());
    EXPECT_EQ(errors().size(), 1u);
    net.initialize("first", false);
    net.initialize("second", true);
    EXPECT_EQ(net.gameId(), "first");
    EXPECT_FALSE(net.testMode());
    EXPECT_EQ(tw.log().linesStartingWith("warning: VideoNetwork.initialize").size(), 1u);
    // Asking about an unknown placement is itself an error, the second after the empty game id.
    EXPECT_FALSE(net.isReady("bonusVideo"));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(VideoNetworkTest, AResultForADestroyedListenerIsDropped) {
    net.initialize("g", true);
    stepTo(2);
    net.show("rewardedVideo", result());
    // The show is already running, so it still ends at frame 5 and its result is traced; only the
    // callback is dropped, with one warning.
    destroyListener();
    stepTo(6);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tw.log().linesStartingWith("warning: video.result: its listener was destroyed").size(), 1u);
    EXPECT_EQ(traced("ads"), (std::vector<std::string>{"0 ads video.initialize gameId=g testMode=True",
                                                       "2 ads video.show placement=rewardedVideo",
                                                       "5 ads video.result placement=rewardedVideo result=Finished",
                                                       "5 ads dropped video.result"}));
}

}  // namespace
}  // namespace quorvel::test
