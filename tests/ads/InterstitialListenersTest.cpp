/*
 * Checks what InterstitialListeners does with events of the interstitial network: the log line for
 * each, the answers to the display questions, and the hiding and return of the banner. Events are
 * either injected straight into the network or produced by a simulated ad that the facade shows.
 * The listener reaches the banner through the BannerNetController, so tests that expect no errors
 * create that controller as well. Subscriber counts are read from the network to show that
 * enabling, disabling, destroying and reloading leave exactly one subscription or none.
 */
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

using K = NetEventKind;

// Pairs an event kind with the full line expected for it. The Tag prefix appears in the seven
// interstitial rows; the more-apps, rewarded and in-play rows are written without it.
struct EventCase {
    K kind;
    const char* line;
};

// Tag "{1}T: " shows that the tag stays plain text, even in the formatted line.
const EventCase kEvents[] = {
    {K::didFailToLoadInterstitial, "{1}T: didFailToLoadInterstitial: NoFill at location Default"},
    {K::didDismissInterstitial, "{1}T: didDismissInterstitial: Default"},
    {K::didCloseInterstitial, "{1}T: didCloseInterstitial: Default"},
    {K::didClickInterstitial, "{1}T: didClickInterstitial: Default"},
    {K::didCacheInterstitial, "{1}T: didCacheInterstitial: Default"},
    {K::shouldDisplayInterstitial, "{1}T: shouldDisplayInterstitial: Default"},
    {K::didDisplayInterstitial, "{1}T: didDisplayInterstitial: Default"},
    {K::didFailToLoadMoreApps, "didFailToLoadMoreApps: NoFill at location: Default"},
    {K::didDismissMoreApps, "didDismissMoreApps at location: Default"},
    {K::didCloseMoreApps, "didCloseMoreApps at location: Default"},
    {K::didClickMoreApps, "didClickMoreApps at location: Default"},
    {K::didCacheMoreApps, "didCacheMoreApps at location: Default"},
    {K::shouldDisplayMoreApps, "shouldDisplayMoreApps at location: Default"},
    {K::didDisplayMoreApps, "didDisplayMoreApps: Default"},
    {K::didFailToLoadRewardedVideo, "didFailToLoadRewardedVideo: NoFill at location Default"},
    {K::didDismissRewardedVideo, "didDismissRewardedVideo: Default"},
    {K::didCloseRewardedVideo, "didCloseRewardedVideo: Default"},
    {K::didClickRewardedVideo, "didClickRewardedVideo: Default"},
    {K::didCacheRewardedVideo, "didCacheRewardedVideo: Default"},
    {K::shouldDisplayRewardedVideo, "shouldDisplayRewardedVideo: Default"},
    {K::didCompleteRewardedVideo, "didCompleteRewardedVideo: reward 25 at location Default"},
    {K::didDisplayRewardedVideo, "didDisplayRewardedVideo: Default"},
    {K::didCacheInPlay, "didCacheInPlay called: Default"},
    {K::didFailToLoadInPlay, "didFailToLoadInPlay: NoFill at location: Default"},
    {K::didPauseClickForConfirmation, "didPauseClickForConfirmation called"},
};

class InterstitialListenersTest : public AdsTest {
protected:
    // Queues one event and steps a frame so that it is delivered. The NoFill error and the amount
    // 25 go along with each kind, but they show up just in the lines that print them, such as
    // "reward 25".
    void inject(K kind, const std::string& location = "Default") {
        interNet().inject(NetEvent{kind, location, ImpressionError::NoFill, 25});
        t.step();
    }
};

TEST_F(InterstitialListenersTest, EveryEventWritesItsLineOnce) {
    // Ties the table to the number of kinds: a kind added without a row stops the test here
    // instead of going unchecked.
    ASSERT_EQ(std::size(kEvents), kNetEventCount);
    // Needed for the errors() check: display, close and click events reach for the banner
    // controller, and a missing one is reported as an error.
    bannerAds();
    listener()->Tag = "{1}T: ";
    settle();
    for (const EventCase& e : kEvents) {
        SCOPED_TRACE(enumName(e.kind));
        // Cleared for each row, so a line left from an earlier event can't satisfy the count of
        // this one.
        t.log().clear();
        inject(e.kind);
        EXPECT_EQ(count(e.line), 1u) << t.log().joined();
        EXPECT_EQ(errors(), 0u) << t.log().joined();
    }
}

// Asked directly, because the return value can't be seen in the log lines that injected events
// leave.
TEST_F(InterstitialListenersTest, ShouldDisplayQuestionsAreAnsweredYes) {
    InterstitialListeners* l = listener();
    EXPECT_TRUE(l->shouldDisplayInterstitial("Default"));
    EXPECT_TRUE(l->shouldDisplayMoreApps("Default"));
    EXPECT_TRUE(l->shouldDisplayRewardedVideo("Default"));
}

// The banner that returns is not the one that was hidden: TopRight goes away and a smart banner at
// BottomCenter takes its place. A click then replaces that banner, which shows as the same count
// with a different handle.
TEST_F(InterstitialListenersTest, DisplayHidesTheBannerAndCloseBringsOneBackAtTheBottom) {
    BannerNetController* c = bannerAds();
    listener();
    settle();
    c->BannerTR();
    inject(K::didDisplayInterstitial);
    EXPECT_TRUE(liveBanners().empty());
    inject(K::didCloseInterstitial);
    // A copy, so the old handle is still at hand after the click has replaced the banner.
    auto live = liveBanners();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].position, BannerPosition::BottomCenter);
    EXPECT_EQ(live[0].size, BannerSize::SmartBanner);
    inject(K::didClickInterstitial);  // a click while still on screen asks for a banner too
    EXPECT_EQ(liveBanners().size(), 1u);
    EXPECT_NE(liveBanners()[0].handle, live[0].handle);
}

// One way for the simulated player to end the interstitial, with the line it leaves and whether a
// banner is on screen afterwards.
struct CycleCase {
    const char* name;
    AdAction action;
    const char* endLine;
    bool bannerBack;
};

class DisplayCycle : public InterstitialListenersTest, public ::testing::WithParamInterface<CycleCase> {};

// Runs the same rules as the injected events, but end to end: facade call, cached ad, display, the
// configured action, and the listener's reaction. The TopRight banner is put up first so that
// there is something to hide.
TEST_P(DisplayCycle, AShownInterstitialHidesTheBannerAndCloseOrClickBringsItBack) {
    services().settings().interstitialNetAction = GetParam().action;
    BannerNetController* c = bannerAds();
    listener();
    CallingAds* ads = facade();
    settle();
    c->BannerTR();
    ads->ShowInterstitialNetAd();  // caches "Default"
    settle();
    ads->ShowInterstitialNetAd();  // shows it
    // Three frames bring the ad onto the screen but don't end it, so the banner must be gone at
    // this point. The longer step further down carries the ad past its showFrames.
    t.step(3);
    EXPECT_EQ(count("[InterstitialNet] shouldDisplayInterstitial: Default"), 1u) << t.log().joined();
    EXPECT_EQ(count("[InterstitialNet] didDisplayInterstitial: Default"), 1u);
    EXPECT_TRUE(liveBanners().empty());
    t.step(services().settings().showFrames + 5);
    EXPECT_EQ(count(GetParam().endLine), 1u) << t.log().joined();
    // The dismiss line comes once in each row, also after a close or a click. In the Dismiss row
    // it is the same line as endLine, so both checks look at one line.
    EXPECT_EQ(count("[InterstitialNet] didDismissInterstitial: Default"), 1u);
    ASSERT_EQ(liveBanners().size(), GetParam().bannerBack ? 1u : 0u);
    if (GetParam().bannerBack) {
        EXPECT_EQ(liveBanners()[0].position, BannerPosition::BottomCenter);
    }
}

// A plain dismiss brings no banner back; that is why the Dismiss row expects an empty screen
// although its ad has ended too.
INSTANTIATE_TEST_SUITE_P(Table, DisplayCycle,
                         ::testing::Values(CycleCase{"Close", AdAction::Close, "[InterstitialNet] didCloseInterstitial: Default", true},
                                           CycleCase{"Click", AdAction::Click, "[InterstitialNet] didClickInterstitial: Default", true},
                                           CycleCase{"Dismiss", AdAction::Dismiss, "[InterstitialNet] didDismissInterstitial: Default",
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Losing the banner controller must not cost the event its log line. The failed banner request is
// reported separately, in one error line that names the handler.
TEST_F(InterstitialListenersTest, WithoutBannerAdsTheLineIsStillWritten) {
    listener();
    t.step();
    inject(K::didCloseInterstitial);
    EXPECT_EQ(count("[InterstitialNet] didCloseInterstitial: Default"), 1u);
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: InterstitialListeners.didCloseInterstitial: no 'BannerAds' object "
                                       "with a BannerNetController; banner left as is"});
}

TEST_F(InterstitialListenersTest, DisableEnableAndDestroyKeepSubscriptionsExact) {
    InterstitialListeners* l = listener();
    EXPECT_EQ(interNet().subscribers(K::didCacheInterstitial), 1u);
    l->setEnabled(false);
    EXPECT_EQ(interNet().subscribers(K::didCacheInterstitial), 0u);
    l->setEnabled(true);
    // An extra off-and-on round: if enabling added a subscription without the matching removal,
    // the counts below would be two instead of one.
    l->setEnabled(false);
    l->setEnabled(true);
    // Walks the kinds by number, which relies on their values running from 0 to kNetEventCount - 1
    // without gaps.
    for (std::size_t i = 0; i < kNetEventCount; ++i) EXPECT_EQ(interNet().subscribers(static_cast<K>(i)), 1u);
    inject(K::didCacheInterstitial);
    EXPECT_EQ(count("[InterstitialNet] didCacheInterstitial: Default"), 1u);
    t.world().destroy(&l->object());
    t.step();
    // Destroying the object must release the subscription for each kind; the injected event after
    // it then finds nobody to write a line.
    for (std::size_t i = 0; i < kNetEventCount; ++i) EXPECT_EQ(interNet().subscribers(static_cast<K>(i)), 0u);
    t.log().clear();
    inject(K::didCacheInterstitial);
    EXPECT_TRUE(t.log().lines().empty()) << t.log().joined();
}

// Imitates coming back to the splash: each round unloads the scene and creates the ad objects
// anew. Four listeners are made in total, one is left, and a single event gives a single line.
TEST_F(InterstitialListenersTest, ReloadedSplashLeavesOneListener) {
    listener();
    bannerAds();
    t.step();
    for (int load = 0; load < 3; ++load) {
        t.world().unloadScene();
        listener();
        bannerAds();
        t.step();
    }
    EXPECT_EQ(t.world().findComponents<InterstitialListeners>(true).size(), 1u);
    EXPECT_EQ(interNet().subscribers(K::didDismissInterstitial), 1u);
    t.log().clear();
    inject(K::didDismissInterstitial);
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"[InterstitialNet] didDismissInterstitial: Default"});
}

}  // namespace
