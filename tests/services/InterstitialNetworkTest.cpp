/*
 * Plays cache and show calls against the simulated interstitial network and compares the events
 * that come back, frame by frame. Caching fills a location after a latency, and showing uses that
 * up, first asking subscribers whether it may appear. Subscribers are tied to a component, so the
 * later tests cover removal and destroyed owners. Events can also be injected through the service
 * settings, which reaches kinds that the cache and show calls in these tests do not produce.
 */
#include "platform/services/InterstitialNetwork.h"

#include "platform/services/OverlayStack.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

// Adds only the arguments that the kind carries, in the order location, error, reward. A rewarded
// video completed at Static with reward 25 gives "didCompleteRewardedVideo Static 25", and a kind
// without arguments gives just its name.
std::string describeEvent(const NetEvent& e) {
    std::string s = enumName(e.kind);
    if (netEventHasLocation(e.kind)) s += " " + e.location;
    if (netEventHasError(e.kind)) s += " " + enumName(e.error);
    if (netEventHasReward(e.kind)) s += " " + std::to_string(e.reward);
    return s;
}

class InterstitialNetworkTest : public ServicesTest {
protected:
    InterstitialNetwork& net = services.interstitialNet();
    // Returned by the listenAll callbacks at delivery time, so a test can change it after
    // subscribing.
    bool answer = true;

    // Casts each index below kNetEventCount to a kind, which relies on the enum values running
    // from 0 without gaps. Every callback is owned by the given component, so destroying that
    // component silences them all.
    void listenAll(Component& owner) {
        for (std::size_t k = 0; k < kNetEventCount; ++k)
            net.subscribe(static_cast<NetEventKind>(k), owner, [this](const NetEvent& e) {
                note(describeEvent(e));
                return answer;
            });
    }
};

// Calls at frames and the events they bring (latency 2, showFrames 3).
struct Case {
    const char* name;
    // A case written with {} holds a null json here, which the loop takes as "keep the defaults".
    nlohmann::json settings;
    // The number is the frame during which the call is made, before the step that ends it.
    std::vector<std::pair<int, std::string>> calls;  // "cache" / "show" at "Default"
    std::vector<std::string> events;
    // Misuse such as showing too early logs an error besides sending its event; a missing fill
    // sends an event but logs none.
    std::size_t errorLines;
};

TEST(InterstitialNetworkTable, CallSequencesGiveTheseEventsAtTheseFrames) {
    // Worked through for "cache and show, closed": caching at frame 0 with latency 2 answers at 2,
    // the show made at 2 appears at 3, and 3 show frames later, at 6, it closes. A refused show is
    // answered one frame after the call, so a show at 0 fails at 1. Within a frame the order also
    // matters: shouldDisplay comes before didDisplay, and close or click before dismiss.
    const std::vector<Case> cases{
        {"cache", {}, {{0, "cache"}}, {"2 didCacheInterstitial Default"}, 0},
        {"cache without fill", {{"interstitialnet.cached", false}}, {{0, "cache"}},
         {"2 didFailToLoadInterstitial Default NoFill"}, 0},
        {"the error is configurable", {{"interstitialnet.cached", false}, {"interstitialnet.error", "Timeout"}},
         {{0, "cache"}}, {"2 didFailToLoadInterstitial Default Timeout"}, 0},
        {"cache and show, closed",
         {},
         {{0, "cache"}, {2, "show"}},
         {"2 didCacheInterstitial Default", "3 shouldDisplayInterstitial Default", "3 didDisplayInterstitial Default",
          "6 didCloseInterstitial Default", "6 didDismissInterstitial Default"},
         0},
        {"clicked",
         {{"interstitialnet.action", "click"}},
         {{0, "cache"}, {2, "show"}},
         {"2 didCacheInterstitial Default", "3 shouldDisplayInterstitial Default", "3 didDisplayInterstitial Default",
          "6 didClickInterstitial Default", "6 didDismissInterstitial Default"},
         0},
        {"dismissed",
         {{"interstitialnet.action", "dismiss"}},
         {{0, "cache"}, {2, "show"}},
         {"2 didCacheInterstitial Default", "3 shouldDisplayInterstitial Default", "3 didDisplayInterstitial Default",
          "6 didDismissInterstitial Default"},
         0},
        {"show before cache", {}, {{0, "show"}}, {"1 didFailToLoadInterstitial Default NotCached"}, 1},
        {"show while caching", {}, {{0, "cache"}, {1, "show"}},
         {"2 didCacheInterstitial Default", "2 didFailToLoadInterstitial Default NotCached"}, 1},
        {"second cache while caching", {}, {{0, "cache"}, {1, "cache"}}, {"2 didCacheInterstitial Default"}, 1},
        {"cache when cached does nothing", {}, {{0, "cache"}, {3, "cache"}}, {"2 didCacheInterstitial Default"}, 0},
        {"second show while one is up",
         {},
         {{0, "cache"}, {2, "show"}, {4, "show"}},
         {"2 didCacheInterstitial Default", "3 shouldDisplayInterstitial Default", "3 didDisplayInterstitial Default",
          "5 didFailToLoadInterstitial Default AlreadyShowing", "6 didCloseInterstitial Default",
          "6 didDismissInterstitial Default"},
         1},
        {"a shown interstitial must be cached again",
         {},
         {{0, "cache"}, {2, "show"}, {7, "show"}},
         {"2 didCacheInterstitial Default", "3 shouldDisplayInterstitial Default", "3 didDisplayInterstitial Default",
          "6 didCloseInterstitial Default", "6 didDismissInterstitial Default",
          "8 didFailToLoadInterstitial Default NotCached"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that no cached location, subscription or log line carries
        // over to the next.
        TestWorld local;
        Services& sv = Services::of(local.world());
        // Set before the case's own settings are applied, so a case could override these values.
        sv.settings().interstitialNet.latencyFrames = 2;
        sv.settings().showFrames = 3;
        if (!c.settings.is_null()) {
            ASSERT_TRUE(applyServiceSettings(local.world(), c.settings));
        }
        Component* owner = local.create("Owner")->addComponent<Component>();
        std::vector<std::string> got;
        for (std::size_t k = 0; k < kNetEventCount; ++k)
            sv.interstitialNet().subscribe(static_cast<NetEventKind>(k), *owner, [&](const NetEvent& e) {
                got.push_back(std::to_string(local.world().time().frame) + " " + describeEvent(e));
                return true;
            });
        // Calls for frame f run before the step, while the world still stands at f. Going on to
        // frame 10 leaves room for the latest expected event, at 8, and would also expose extra
        // events shortly after it.
        for (int f = 0; f <= 10; ++f) {
            for (const auto& [when, call] : c.calls)
                if (when == f) {
                    if (call == "cache") sv.interstitialNet().cacheInterstitial("Default");
                    if (call == "show") sv.interstitialNet().showInterstitial("Default");
                }
            local.step();
        }
        EXPECT_EQ(got, c.events);
        // The whole log is printed on a mismatch, since the count alone does not tell which
        // message was surplus or absent.
        EXPECT_EQ(local.log().linesStartingWith("error: ").size(), c.errorLines) << local.log().joined();
    }
}

TEST_F(InterstitialNetworkTest, AListenerThatAnswersNoKeepsItCachedAndOffScreen) {
    listenAll(*listener);
    // The callback gives this answer to didCacheInterstitial as well, but there it has no effect:
    // the location is still cached afterwards.
    answer = false;
    net.cacheInterstitial("Main Menu");
    stepTo(2);
    net.showInterstitial("Main Menu");
    stepTo(8);
    EXPECT_EQ(events, (std::vector<std::string>{"2 didCacheInterstitial Main Menu",
                                                "3 shouldDisplayInterstitial Main Menu"}));
    // A refused show does not use up the cached interstitial, unlike one that was displayed.
    EXPECT_TRUE(net.hasCachedInterstitial("Main Menu"));
    EXPECT_FALSE(net.showing());
    EXPECT_TRUE(services.overlays().items().empty());
    // The location is quoted in the trace because it contains a blank; a single word such as
    // Static is written bare.
    EXPECT_EQ(traced("ads").back(), "3 ads interstitialnet.shouldDisplayInterstitial location=\"Main Menu\" answer=False");
}

TEST_F(InterstitialNetworkTest, UnknownLocationsAreOneErrorLineAndNothingElse) {
    listenAll(*listener);
    // Even the query logs an error for an unknown location, so together with the cache and show
    // calls below there are three lines.
    EXPECT_FALSE(net.hasCachedInterstitial("Level Start"));
    net.cacheInterstitial("Level Start");
    // An empty name gets no default; it counts as unknown too.
    net.showInterstitial("");
    stepTo(6);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(errors().size(), 3u);
    EXPECT_EQ(errors()[0], "error: InterstitialNetwork.hasCachedInterstitial: unknown location 'Level Start'");
    // Configured locations are known.
    services.config().interstitialLocations.push_back("Level Start");
    // The location list is consulted at the time of the call, so the addition works without
    // rebuilding the service. Called at frame 6, it is cached at 8.
    net.cacheInterstitial("Level Start");
    stepTo(8);
    EXPECT_TRUE(net.hasCachedInterstitial("Level Start"));
}

TEST_F(InterstitialNetworkTest, AnyOfThe25EventsCanBeInjectedWithItsArguments) {
    listenAll(*listener);
    nlohmann::json list = nlohmann::json::array();
    // Every entry is given all the arguments, whether or not its kind uses them. The list follows
    // the order of the enum entries, and delivery keeps that order, which is what the fixed
    // indexes below depend on.
    for (const auto& [kind, name] : EnumTraits<NetEventKind>::entries)
        list.push_back({{"event", name}, {"location", "Static"}, {"error", "NetworkUnavailable"}, {"reward", 25}});
    ASSERT_EQ(list.size(), kNetEventCount);
    ASSERT_TRUE(applyServiceSettings(tw.world(), {{"inject", list}}));
    // Applying the settings only queues the events; without a delay they arrive in the next frame.
    EXPECT_TRUE(events.empty());
    stepTo(1);
    ASSERT_EQ(events.size(), kNetEventCount);
    EXPECT_EQ(events[0], "1 didFailToLoadInterstitial Static NetworkUnavailable");
    EXPECT_EQ(events[20], "1 didCompleteRewardedVideo Static 25");
    EXPECT_EQ(events[24], "1 didPauseClickForConfirmation");
    EXPECT_EQ(traced("ads")[20], "1 ads interstitialnet.didCompleteRewardedVideo location=Static reward=25");

    // A delay, and the defaults of what is left out.
    ASSERT_TRUE(applyServiceSettings(tw.world(), {{"inject", {{"event", "didCloseInterstitial"}, {"delayFrames", 3}}}}));
    // A single object is accepted in place of an array. Injected at frame 1 with a delay of 3, it
    // arrives at 4, and the omitted location becomes Default.
    stepTo(4);
    EXPECT_EQ(events.back(), "4 didCloseInterstitial Default");
}

TEST_F(InterstitialNetworkTest, BadInjectionsAreRejectedWhole) {
    listenAll(*listener);
    // Each entry has one fault: an unknown event, no event, an unknown error, a reward that is not
    // a number, a delay below 1 and an unknown key. In the last, a valid event stands before a bad
    // one and must not be delivered either.
    const std::vector<nlohmann::json> bad{
        {{"event", "didExplode"}},
        {{"location", "Default"}},
        {{"event", "didCacheInterstitial"}, {"error", "Meltdown"}},
        {{"event", "didCacheInterstitial"}, {"reward", "lots"}},
        {{"event", "didCacheInterstitial"}, {"delayFrames", 0}},
        {{"event", "didCacheInterstitial"}, {"colour", "red"}},
        nlohmann::json::array({{{"event", "didCacheInterstitial"}}, {{"event", "nope"}}}),
    };
    for (const auto& j : bad) EXPECT_FALSE(applyServiceSettings(tw.world(), {{"inject", j}})) << j.dump();
    stepTo(3);
    EXPECT_TRUE(events.empty());
    // One line per rejected injection, including the array with two entries.
    EXPECT_EQ(errors().size(), bad.size());
}

TEST_F(InterstitialNetworkTest, UnsubscribeRemovesExactlyWhatSubscribeAdded) {
    Component* second = tw.create("Second")->addComponent<Component>();
    // note returns nothing, so the comma expression supplies the true that the callback must
    // return.
    net.subscribe(NetEventKind::didCacheInterstitial, *listener, [this](const NetEvent&) { return note("first"), true; });
    net.subscribe(NetEventKind::didCacheInterstitial, *second, [this](const NetEvent&) { return note("second"), true; });
    net.subscribe(NetEventKind::didCacheInterstitial, *listener, [this](const NetEvent&) { return note("again"), true; });
    // One call removes one registration, and it is the latest: "again" goes while "first" stays,
    // leaving two of the three.
    EXPECT_TRUE(net.unsubscribe(NetEventKind::didCacheInterstitial, *listener));
    // The listener never subscribed to this kind, so there is nothing to remove.
    EXPECT_FALSE(net.unsubscribe(NetEventKind::didCloseInterstitial, *listener));
    EXPECT_EQ(net.subscribers(NetEventKind::didCacheInterstitial), 2u);
    net.cacheInterstitial("Default");
    stepTo(2);
    EXPECT_EQ(events, (std::vector<std::string>{"2 first", "2 second"}));
}

TEST_F(InterstitialNetworkTest, AnEventForADestroyedListenerIsDroppedAndTheOthersStillGetIt) {
    Component* other = tw.create("Other")->addComponent<Component>();
    // destroyListener unloads the whole scene, which would take this object along without the
    // flag.
    other->object().setSurvivesSceneLoads(true);
    net.subscribe(NetEventKind::didCacheInterstitial, *listener, [this](const NetEvent&) { return note("gone"), true; });
    net.subscribe(NetEventKind::didCacheInterstitial, *other, [this](const NetEvent&) { return note("other"), true; });
    net.cacheInterstitial("Default");
    // Destroyed between the request at frame 0 and its answer at frame 2, so the subscription
    // still exists when the event is delivered.
    destroyListener();
    stepTo(4);
    EXPECT_EQ(events, std::vector<std::string>{"2 other"});
    // Delivery also discards the dead subscription, so the warning appears once.
    EXPECT_EQ(net.subscribers(NetEventKind::didCacheInterstitial), 1u);
    EXPECT_EQ(tw.log().linesStartingWith("warning: didCacheInterstitial: its listener was destroyed").size(), 1u);
}

}  // namespace
}  // namespace quorvel::test
