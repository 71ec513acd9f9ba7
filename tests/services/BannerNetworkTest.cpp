/*
 * Checks when the ad network answers its calls, with settings standing in for the outside world. A
 * load is answered some frames later by loaded or failedToLoad; a show opens in the next frame and
 * closes after a set number of frames, or on the player's choice in window mode. Listeners write
 * each event with its frame into one list, which is compared whole, so order and timing are tested
 * together. Misuse, such as showing before the load, leaves an error line in the log and raises no
 * event.
 */
#include "platform/services/BannerNetwork.h"

#include <functional>

#include "platform/services/OverlayStack.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

class BannerNetworkTest : public ServicesTest {
protected:
    // The same object that the settings on services act on, so a test changes a setting there and
    // sees the effect through this reference.
    BannerNetwork& net = services.banners();

    // Subscribes to the five events of one ad. The prefix tells several ads apart in the shared
    // list, giving entries such as "2 a.loaded". It is captured by value because the callbacks run
    // long after this call has returned. The listener component owns the subscriptions: once it is
    // destroyed, the events are dropped.
    void listen(BannerEvents& e, const std::string& prefix) {
        e.loaded.subscribe(*listener, recorder(prefix + "loaded"));
        e.failedToLoad.subscribe(*listener, [this, prefix](std::string m) { note(prefix + "failedToLoad " + m); });
        e.opening.subscribe(*listener, recorder(prefix + "opening"));
        e.closed.subscribe(*listener, recorder(prefix + "closed"));
        e.leftApplication.subscribe(*listener, recorder(prefix + "leftApplication"));
    }
    // Rewarded video has a single set of events for the whole network, so it needs neither a
    // handle nor a prefix.
    void listenRewarded() {
        RewardedEvents& e = net.rewardedVideo();
        e.loaded.subscribe(*listener, recorder("loaded"));
        e.failedToLoad.subscribe(*listener, [this](std::string m) { note("failedToLoad " + m); });
        e.opening.subscribe(*listener, recorder("opening"));
        e.started.subscribe(*listener, recorder("started"));
        // The reward carries an amount and a type. An amount of 10.0 is written without decimals,
        // giving "rewarded 10 coins".
        e.rewarded.subscribe(*listener,
                             [this](double amount, std::string type) { note("rewarded " + logText(amount) + " " + type); });
        e.closed.subscribe(*listener, recorder("closed"));
        e.leftApplication.subscribe(*listener, recorder("leftApplication"));
    }
};

// One interstitial: the calls at each frame and the events they bring.
struct InterstitialCase {
    const char* name;
    // Null when left as {}, which keeps the test's base settings.
    nlohmann::json settings;
    // A third word, "fill", turns the fill setting on partway through. Calls of the same frame run
    // in the order listed.
    std::vector<std::pair<int, std::string>> calls;  // frame (after it ran), "load" / "show"
    // Each entry is the frame and the event, in the order they arrive.
    std::vector<std::string> events;
    // How many lines starting with "error: " the whole sequence may write.
    std::size_t errorLines;
};

TEST(BannerNetworkTable, InterstitialCallSequencesGiveTheseEventsAtTheseFrames) {
    // With a latency of 2 and 3 show frames, a load at frame 0 answers at 2; a show at 2 opens at
    // 3 and closes at 5, counted from the call and not from the opening. The last two rows differ
    // on purpose: an ad that was shown refuses both a new show and a new load, which makes two
    // errors, while one that failed to fill may load again through the same handle.
    const std::vector<InterstitialCase> cases{
        {"a load fills two frames later", {}, {{0, "load"}}, {"2 loaded"}, 0},
        {"a load without fill fails", {{"interstitial.fill", false}}, {{0, "load"}}, {"2 failedToLoad No fill"}, 0},
        {"the failure message is configurable",
         {{"interstitial.fill", false}, {"interstitial.error", "Network Error"}},
         {{1, "load"}},
         {"3 failedToLoad Network Error"},
         0},
        {"a shown interstitial opens next frame and closes after showFrames",
         {},
         {{0, "load"}, {2, "show"}},
         {"2 loaded", "3 opening", "5 closed"},
         0},
        {"a click leaves the application, then closes",
         {{"interstitial.action", "click"}},
         {{0, "load"}, {2, "show"}},
         {"2 loaded", "3 opening", "5 leftApplication", "5 closed"},
         0},
        {"latency is per call", {{"interstitial.latencyFrames", 5}}, {{0, "load"}}, {"5 loaded"}, 0},
        {"a show before the load shows nothing", {}, {{0, "show"}, {0, "load"}}, {"2 loaded"}, 1},
        {"a show while loading shows nothing", {}, {{0, "load"}, {1, "show"}}, {"2 loaded"}, 1},
        {"a second load while loading is ignored", {}, {{0, "load"}, {1, "load"}}, {"2 loaded"}, 1},
        {"an interstitial shows once", {}, {{0, "load"}, {2, "show"}, {6, "show"}, {6, "load"}},
         {"2 loaded", "3 opening", "5 closed"}, 2},
        {"a failed one may load again", {{"interstitial.fill", false}}, {{0, "load"}, {2, "fill"}, {2, "load"}},
         {"2 failedToLoad No fill", "4 loaded"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row restarts the frame count at 0 and keeps ads, settings and log
        // lines from leaking into the next row.
        TestWorld local;
        Trace::get().startCapture();
        Services& sv = Services::of(local.world());
        // The base values come first so that a row can override them; set afterwards, they would
        // undo the latency of 5 in "latency is per call".
        sv.settings().interstitial.latencyFrames = 2;
        sv.settings().showFrames = 3;
        if (!c.settings.is_null()) {
            // Fatal: a rejected setting ends the whole test, not just this row.
            ASSERT_TRUE(applyServiceSettings(local.world(), c.settings));
        }
        // Subscriptions need a component as their owner; a bare one is enough here.
        Component* owner = local.create("Owner")->addComponent<Component>();
        std::vector<std::string> got;
        // Builds a callback for one event name. The frame is read when the event arrives, not when
        // the callback is made. The name is kept as a pointer, which holds because the names
        // passed in are string literals.
        auto at = [&](const char* what) {
            return [&got, &local, what] { got.push_back(std::to_string(local.world().time().frame) + " " + what); };
        };
        const InterstitialHandle ad = sv.banners().createInterstitial("quorvel-interstitial-test-1");
        BannerEvents& e = *sv.banners().interstitialEvents(ad);
        e.loaded.subscribe(*owner, at("loaded"));
        e.failedToLoad.subscribe(*owner, [&](std::string m) {
            got.push_back(std::to_string(local.world().time().frame) + " failedToLoad " + m);
        });
        e.opening.subscribe(*owner, at("opening"));
        e.closed.subscribe(*owner, at("closed"));
        e.leftApplication.subscribe(*owner, at("leftApplication"));
        // Calls marked with frame f are made before the next step, while the world still stands at
        // frame f; those for 0 come before any step. Running on to 10 leaves room for mistakes to
        // show: if the refused show at frame 6 did open, its events at 7 and 9 would still land in
        // the list.
        for (int f = 0; f <= 10; ++f) {
            for (const auto& [when, call] : c.calls) {
                if (when != f) continue;
                // The three checks are independent, and a word that matches none of them is
                // skipped silently, so a typo in the table makes no call.
                if (call == "load") sv.banners().loadInterstitial(ad, AdRequest{});
                if (call == "show") sv.banners().showInterstitial(ad);
                if (call == "fill") sv.settings().interstitial.fill = true;
            }
            local.step();
        }
        EXPECT_EQ(got, c.events);
        EXPECT_EQ(local.log().linesStartingWith("error: ").size(), c.errorLines) << local.log().joined();
        local.log().clear();
    }
}

// The fixture's timing matches the table above: loaded at 2, shown at 2, gone at 5.
TEST_F(BannerNetworkTest, ShownInterstitialIsAnOverlayUntilItCloses) {
    const InterstitialHandle ad = net.createInterstitial("quorvel-interstitial-test-1");
    net.loadInterstitial(ad, {});
    stepTo(2);
    EXPECT_TRUE(net.isInterstitialLoaded(ad));
    net.showInterstitial(ad);
    // Showing uses up the loaded ad within the call, and the overlay is there at once too,
    // although the opening event follows a frame later.
    EXPECT_FALSE(net.isInterstitialLoaded(ad));
    const OverlayItem* shown = services.overlays().find("interstitial");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, "quorvel-interstitial-test-1");
    EXPECT_EQ(shown->choices, (std::vector<std::string>{"close", "click", "dismiss"}));
    stepTo(5);
    EXPECT_EQ(services.overlays().find("interstitial"), nullptr);
}

// In interactive mode the frame count doesn't close the ad: it is still up at frame 40, where it
// would otherwise have closed at 5.
TEST_F(BannerNetworkTest, InWindowModeTheAdWaitsForThePlayersControl) {
    services.setInteractive(true);
    const InterstitialHandle ad = net.createInterstitial("x");
    listen(*net.interstitialEvents(ad), "");
    net.loadInterstitial(ad, {});
    stepTo(2);
    net.showInterstitial(ad);
    stepTo(40);
    // Fatal, since the lines below read the first overlay.
    ASSERT_EQ(services.overlays().items().size(), 1u);
    EXPECT_FALSE(services.overlays().choose(services.overlays().items()[0].id, "skip"));  // not a control of it
    // The closed event comes from within this call: it is listed at frame 40 and no step follows.
    EXPECT_TRUE(services.overlays().choose(services.overlays().items()[0].id, "close"));
    EXPECT_EQ(events, (std::vector<std::string>{"2 loaded", "3 opening", "40 closed"}));
}

TEST_F(BannerNetworkTest, RewardedVideoLoadsShowsRewardsAndMustLoadAgain) {
    listenRewarded();
    net.loadRewardedVideo({}, "quorvel-rewarded-test-1");
    stepTo(2);
    ASSERT_TRUE(net.isRewardedVideoLoaded());
    net.showRewardedVideo();
    EXPECT_FALSE(net.isRewardedVideoLoaded());
    net.showRewardedVideo();  // already on screen
    stepTo(8);
    // Shown at frame 2, the video opens and starts at 3. At 5 the reward comes before the close,
    // so a listener already has it when the video reports closed.
    EXPECT_EQ(events, (std::vector<std::string>{"2 loaded", "3 opening", "3 started", "5 rewarded 10 coins", "5 closed"}));
    EXPECT_FALSE(net.isRewardedVideoLoaded());
    // From the second show, made while the first was on screen.
    EXPECT_EQ(errors().size(), 1u);

    // Clears the events but not the log, so the error count at the end includes the one from the
    // first half.
    events.clear();
    // A skipped video runs the same course without the rewarded event: loaded at 8 + 2 = 10,
    // opened at 11, closed at 13.
    services.settings().rewardedResult = VideoResult::Skipped;
    net.loadRewardedVideo({}, "quorvel-rewarded-test-1");
    net.loadRewardedVideo({}, "quorvel-rewarded-test-1");  // while loading: ignored
    stepTo(10);
    net.showRewardedVideo();
    stepTo(14);
    EXPECT_EQ(events, (std::vector<std::string>{"10 loaded", "11 opening", "11 started", "13 closed"}));
    // One more than before, for the load made while another was running; that load brings no
    // second loaded event.
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(BannerNetworkTest, RewardedVideoWithoutFillOrIdFails) {
    listenRewarded();
    services.settings().rewarded.fill = false;
    net.loadRewardedVideo({}, "quorvel-rewarded-test-1");
    stepTo(3);
    // With fill back on, the second failure can't come from a lack of fill, and its message
    // differs. It still arrives after the usual two frames: 3 + 2 = 5.
    services.settings().rewarded.fill = true;
    net.loadRewardedVideo({}, "");
    stepTo(6);
    EXPECT_EQ(events, (std::vector<std::string>{"2 failedToLoad No fill", "5 failedToLoad Invalid request"}));
    net.showRewardedVideo();
    // The line belongs to the show with nothing loaded. The failed loads were reported through
    // their event and left no error line.
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(BannerNetworkTest, BannersShowWhenLoadedHideShowReloadAndDestroy) {
    const BannerHandle a = net.createBanner("quorvel-banner-test-1", BannerSize::Banner, BannerPosition::TopRight);
    listen(*net.bannerEvents(a), "a.");
    net.loadBanner(a, {});
    ASSERT_EQ(net.banners().size(), 1u);
    // The banner is listed while it loads, but stays hidden until the load is answered at frame 2.
    EXPECT_FALSE(net.banners()[0].visible);
    stepTo(2);
    EXPECT_TRUE(net.banners()[0].visible);
    // Hiding and showing work within the call, without a step.
    net.hideBanner(a);
    EXPECT_FALSE(net.banners()[0].visible);
    net.showBanner(a);
    EXPECT_TRUE(net.banners()[0].visible);
    net.loadBanner(a, {});  // reload
    stepTo(4);
    // Clicked at frame 4, the banner opens and leaves the application at 5 and closes at 7, the
    // same spacing as a shown interstitial.
    net.clickBanner(a);
    stepTo(7);
    EXPECT_EQ(events, (std::vector<std::string>{"2 a.loaded", "4 a.loaded", "5 a.opening", "5 a.leftApplication",
                                                "7 a.closed"}));
    net.destroyBanner(a);
    // Destroying removes the banner at once, and none of the valid calls so far has left an error
    // line.
    EXPECT_TRUE(net.banners().empty());
    EXPECT_TRUE(errors().empty());
    // A destroyed banner used again: one error line each, nothing else.
    net.showBanner(a);
    net.hideBanner(a);
    net.loadBanner(a, {});
    net.destroyBanner(a);
    // Asking for the events of a destroyed banner returns null and writes a line as well. With
    // show, hide, load and destroy that makes the five errors counted below.
    EXPECT_EQ(net.bannerEvents(a), nullptr);
    stepTo(12);
    EXPECT_EQ(errors().size(), 5u);
    EXPECT_NE(errors()[0].find("was destroyed"), std::string::npos) << errors()[0];
}

// Both banners use the same unit id, so they must be told apart by handle. The second is destroyed
// in frame 0, before its answer is due at 2; stepping to 4 gives a stray answer time to show.
TEST_F(BannerNetworkTest, TwoBannerRequestsLeaveTwoBannersAndABannerDestroyedWhileLoadingNeverAnswers) {
    const BannerHandle a = net.createBanner("id", BannerSize::Banner, BannerPosition::TopLeft);
    const BannerHandle b = net.createBanner("id", BannerSize::SmartBanner, BannerPosition::BottomCenter);
    listen(*net.bannerEvents(a), "a.");
    listen(*net.bannerEvents(b), "b.");
    net.loadBanner(a, {});
    net.loadBanner(b, {});
    net.destroyBanner(b);
    stepTo(4);
    EXPECT_EQ(events, (std::vector<std::string>{"2 a.loaded"}));
    ASSERT_EQ(net.banners().size(), 1u);
    EXPECT_EQ(net.banners()[0].handle, a);
}

// Plain arithmetic on sizes, so it needs neither a world nor services.
TEST(BannerRect, SizesAndPositionsOnAScreen) {
    struct Case {
        BannerSize size;
        BannerPosition position;
        int w, h;
        ScreenRect want;
    };
    // Rectangles are x, y, width, height, measured from the top left with y going down. A 320x50
    // banner on 1280x720 is centred at x = (1280 - 320) / 2 = 480, right-aligned at 1280 - 320 =
    // 960, and sits at the bottom at y = 720 - 50 = 670. A smart banner takes the full width and a
    // height that depends on the screen: 32, 50 and 90 for the heights 320, 720 and 1080 used
    // here. A banner larger than the screen is cut to fit, which keeps x and y from going
    // negative.
    const std::vector<Case> cases{
        {BannerSize::SmartBanner, BannerPosition::BottomCenter, 1280, 720, {0, 670, 1280, 50}},
        {BannerSize::Banner, BannerPosition::BottomCenter, 1280, 720, {480, 670, 320, 50}},
        {BannerSize::Banner, BannerPosition::TopLeft, 1280, 720, {0, 0, 320, 50}},
        {BannerSize::Banner, BannerPosition::TopCenter, 1280, 720, {480, 0, 320, 50}},
        {BannerSize::Banner, BannerPosition::TopRight, 1280, 720, {960, 0, 320, 50}},
        {BannerSize::Banner, BannerPosition::BottomLeft, 1280, 720, {0, 670, 320, 50}},
        {BannerSize::Banner, BannerPosition::BottomRight, 1280, 720, {960, 670, 320, 50}},
        {BannerSize::SmartBanner, BannerPosition::TopCenter, 1920, 1080, {0, 0, 1920, 90}},
        {BannerSize::SmartBanner, BannerPosition::BottomCenter, 480, 320, {0, 288, 480, 32}},
        {BannerSize::Banner, BannerPosition::BottomRight, 200, 40, {0, 0, 200, 40}},  // larger than the screen
    };
    for (const auto& c : cases) {
        const ScreenRect r = bannerRect(c.size, c.position, c.w, c.h);
        EXPECT_EQ(r, c.want) << enumName(c.size) << " " << enumName(c.position) << " got " << r.x << "," << r.y << " "
                             << r.w << "x" << r.h;
    }
}

// Nothing subscribes in this test, so the trace lines for loaded and failedToLoad show that
// tracing doesn't depend on a listener.
TEST_F(BannerNetworkTest, EveryCallAndEventIsTracedWithItsFrame) {
    const BannerHandle a = net.createBanner("quorvel-banner-test-1", BannerSize::SmartBanner, BannerPosition::BottomCenter);
    net.loadBanner(a, {});
    stepTo(2);
    net.hideBanner(a);
    const InterstitialHandle i = net.createInterstitial("quorvel-interstitial-test-1");
    // Turned off after the banner has loaded, so just the interstitial fails, at 2 + 2 = 4.
    services.settings().interstitial.fill = false;
    net.loadInterstitial(i, {});
    stepTo(4);
    EXPECT_EQ(traced("banner"), (std::vector<std::string>{
                                    "0 banner create id=1 unit=quorvel-banner-test-1 size=SmartBanner position=BottomCenter",
                                    "0 banner load id=1", "2 banner loaded id=1", "2 banner hide id=1"}));
    // Banners and interstitials draw their ids from one counter, so the interstitial gets 2 after
    // the banner's 1.
    EXPECT_EQ(traced("ads"), (std::vector<std::string>{"2 ads interstitial.create id=2 unit=quorvel-interstitial-test-1",
                                                       "2 ads interstitial.load id=2",
                                                       "4 ads interstitial.failedToLoad id=2 message=\"No fill\""}));
}

TEST_F(BannerNetworkTest, EventsForADestroyedListenerAreDroppedWithOneLine) {
    const InterstitialHandle ad = net.createInterstitial("x");
    listen(*net.interstitialEvents(ad), "");
    net.loadInterstitial(ad, {});
    // Destroyed after the load has begun but before its answer at frame 2, so the event finds its
    // owner gone.
    destroyListener();
    stepTo(3);
    EXPECT_TRUE(events.empty());
    // Five events were subscribed, but the one that came due is the one that warns, and it does so
    // once. The trace records it as dropped.
    EXPECT_EQ(tw.log().linesStartingWith("warning: interstitial.loaded: its listener was destroyed").size(), 1u)
        << tw.log().joined();
    EXPECT_EQ(traced("ads").back(), "2 ads dropped interstitial.loaded");
}

}  // namespace
}  // namespace quorvel::test
