/*
 * Routes the interstitial network's events into one handler each. onCreate settles whether this
 * copy is a duplicate, onEnable subscribes dispatch for every event kind, and dispatch picks the
 * handler from the event's kind. Most handlers only log; three interstitial handlers also go
 * through tellBanners to hide or request the banner. The flags duplicate_ and subscribed_ keep the
 * subscriptions single and balanced.
 */
#include "ads/InterstitialListeners.h"

#include "platform/core/Format.h"

#include "ads/BannerNetController.h"
#include "ads/SceneSurvivor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(InterstitialListeners)

void InterstitialListeners::describe(TypeBuilder<InterstitialListeners>& t) {
    // Of the handlers, just the pause one is registered as an operation; the network's events
    // reach the handlers through dispatch.
    t.field("Tag", &InterstitialListeners::Tag).op("didPauseClickForConfirmation",
                                                   &InterstitialListeners::didPauseClickForConfirmation);
}

// The result is kept because destroying the object does not stop this component's later callbacks
// by itself; onEnable and onStart both test it.
void InterstitialListeners::onCreate() { duplicate_ = removeIfDuplicateSurvivor(*this); }

// Does nothing for a duplicate, which would handle each event a second time, or when already
// subscribed.
void InterstitialListeners::onEnable() {
    if (duplicate_ || subscribed_) return;
    // The loop turns 0 up to kNetEventCount - 1 into event kinds, so the kinds must be numbered
    // from 0 without gaps. A kind numbered at or past the count would not be subscribed.
    InterstitialNetwork& net = Services::of(world()).interstitialNet();
    // Table order; each handler bound to this listener, so a disable removes exactly these.
    for (std::size_t i = 0; i < kNetEventCount; ++i)
        net.subscribe(static_cast<NetEventKind>(i), *this, [this](const NetEvent& e) { return dispatch(e); });
    // Records that there is something to remove; without it onDisable would return early and leave
    // the handlers, which capture this, in the network.
    subscribed_ = true;
}

// The duplicate check matches only against objects that survive scene loads, so this flag is what
// lets a later copy recognise this one and remove itself. A duplicate must not set it.
void InterstitialListeners::onStart() {
    if (!duplicate_) object().setSurvivesSceneLoads(true);
}

// Mirrors onEnable over the same range of kinds. A duplicate never subscribed, so switching it off
// ends at the first test. Clearing the flag lets the next enable subscribe again.
void InterstitialListeners::onDisable() {
    if (!subscribed_) return;
    InterstitialNetwork& net = Services::of(world()).interstitialNet();
    for (std::size_t i = 0; i < kNetEventCount; ++i) net.unsubscribe(static_cast<NetEventKind>(i), *this);
    subscribed_ = false;
}

// The return value carries the answer to the three should-display questions; for other kinds it is
// a plain true. The error is passed on to the four failed-to-load handlers, and the reward to the
// completed-video handler alone.
bool InterstitialListeners::dispatch(const NetEvent& e) {
    // A reference into the event, not a copy; the handlers use it before dispatch returns and keep
    // nothing of it.
    const std::string& at = e.location;
    using K = NetEventKind;
    // There is no default case, so a kind added without a case here would be subscribed, reach the
    // final return and be answered with true, without a log line.
    switch (e.kind) {
        case K::didFailToLoadInterstitial: didFailToLoadInterstitial(at, e.error); break;
        case K::didDismissInterstitial: didDismissInterstitial(at); break;
        case K::didCloseInterstitial: didCloseInterstitial(at); break;
        case K::didClickInterstitial: didClickInterstitial(at); break;
        case K::didCacheInterstitial: didCacheInterstitial(at); break;
        case K::shouldDisplayInterstitial: return shouldDisplayInterstitial(at);
        case K::didDisplayInterstitial: didDisplayInterstitial(at); break;
        case K::didFailToLoadMoreApps: didFailToLoadMoreApps(at, e.error); break;
        case K::didDismissMoreApps: didDismissMoreApps(at); break;
        case K::didCloseMoreApps: didCloseMoreApps(at); break;
        case K::didClickMoreApps: didClickMoreApps(at); break;
        case K::didCacheMoreApps: didCacheMoreApps(at); break;
        case K::shouldDisplayMoreApps: return shouldDisplayMoreApps(at);
        case K::didDisplayMoreApps: didDisplayMoreApps(at); break;
        case K::didFailToLoadRewardedVideo: didFailToLoadRewardedVideo(at, e.error); break;
        case K::didDismissRewardedVideo: didDismissRewardedVideo(at); break;
        case K::didCloseRewardedVideo: didCloseRewardedVideo(at); break;
        case K::didClickRewardedVideo: didClickRewardedVideo(at); break;
        case K::didCacheRewardedVideo: didCacheRewardedVideo(at); break;
        case K::shouldDisplayRewardedVideo: return shouldDisplayRewardedVideo(at);
        case K::didCompleteRewardedVideo: didCompleteRewardedVideo(at, e.reward); break;
        case K::didDisplayRewardedVideo: didDisplayRewardedVideo(at); break;
        case K::didCacheInPlay: didCacheInPlay(at); break;
        case K::didFailToLoadInPlay: didFailToLoadInPlay(at, e.error); break;
        case K::didPauseClickForConfirmation: didPauseClickForConfirmation(); break;
    }
    return true;
}

// Passing true for hide takes the banner away, false requests it again. The handler name only
// serves the error line.
void InterstitialListeners::tellBanners(const char* handler, bool hide) {
    // Looked up at every event: the controller may have come or gone since.
    SceneObject* bannerAds = world().find("BannerAds");
    // A missing object and an object without the controller both end up as null here and share one
    // error line. This lookup goes by object name and does not use the class-wide slot that
    // CallingAds reads.
    BannerNetController* banners = bannerAds ? bannerAds->getComponent<BannerNetController>() : nullptr;
    if (!banners) {
        logError("InterstitialListeners.", handler, ": no 'BannerAds' object with a BannerNetController; banner left as is");
        return;
    }
    if (hide)
        banners->HideBanner();
    else
        banners->RequestBanner();
}

// The tag is joined as plain text after formatting, so braces in it stay text.
void InterstitialListeners::didFailToLoadInterstitial(const std::string& location, ImpressionError error) {
    logInfo(Tag, formatText("didFailToLoadInterstitial: {0} at location {1}", enumName(error), location));
}
void InterstitialListeners::didDismissInterstitial(const std::string& location) {
    logInfo(Tag, "didDismissInterstitial: ", location);
}
// Closing brings the banner back, while didDismissInterstitial only logs. If a click and a close
// both arrive for one interstitial, the banner is requested twice.
void InterstitialListeners::didCloseInterstitial(const std::string& location) {
    logInfo(Tag, "didCloseInterstitial: ", location);
    tellBanners("didCloseInterstitial", false);
}
void InterstitialListeners::didClickInterstitial(const std::string& location) {
    logInfo(Tag, "didClickInterstitial: ", location);
    tellBanners("didClickInterstitial", false);
}
void InterstitialListeners::didCacheInterstitial(const std::string& location) {
    logInfo(Tag, "didCacheInterstitial: ", location);
}
// Returning false here would be passed back to the network through dispatch as the answer to its
// question.
bool InterstitialListeners::shouldDisplayInterstitial(const std::string& location) {
    logInfo(Tag, "shouldDisplayInterstitial: ", location);
    return true;
}
// The counterpart of close and click: this is the one handler that hides the banner.
void InterstitialListeners::didDisplayInterstitial(const std::string& location) {
    logInfo(Tag, "didDisplayInterstitial: ", location);
    tellBanners("didDisplayInterstitial", true);
}
// From here on the lines are logged without Tag, so changing Tag affects only the interstitial
// handlers above.
void InterstitialListeners::didFailToLoadMoreApps(const std::string& location, ImpressionError error) {
    logInfo(formatText("didFailToLoadMoreApps: {0} at location: {1}", enumName(error), location));
}
void InterstitialListeners::didDismissMoreApps(const std::string& location) {
    logInfo("didDismissMoreApps at location: ", location);
}
void InterstitialListeners::didCloseMoreApps(const std::string& location) {
    logInfo("didCloseMoreApps at location: ", location);
}
void InterstitialListeners::didClickMoreApps(const std::string& location) {
    logInfo("didClickMoreApps at location: ", location);
}
void InterstitialListeners::didCacheMoreApps(const std::string& location) {
    logInfo("didCacheMoreApps at location: ", location);
}
bool InterstitialListeners::shouldDisplayMoreApps(const std::string& location) {
    logInfo("shouldDisplayMoreApps at location: ", location);
    return true;
}
void InterstitialListeners::didDisplayMoreApps(const std::string& location) {
    logInfo("didDisplayMoreApps: ", location);
}
void InterstitialListeners::didFailToLoadRewardedVideo(const std::string& location, ImpressionError error) {
    logInfo(formatText("didFailToLoadRewardedVideo: {0} at location {1}", enumName(error), location));
}
void InterstitialListeners::didDismissRewardedVideo(const std::string& location) {
    logInfo("didDismissRewardedVideo: ", location);
}
void InterstitialListeners::didCloseRewardedVideo(const std::string& location) {
    logInfo("didCloseRewardedVideo: ", location);
}
void InterstitialListeners::didClickRewardedVideo(const std::string& location) {
    logInfo("didClickRewardedVideo: ", location);
}
void InterstitialListeners::didCacheRewardedVideo(const std::string& location) {
    logInfo("didCacheRewardedVideo: ", location);
}
bool InterstitialListeners::shouldDisplayRewardedVideo(const std::string& location) {
    logInfo("shouldDisplayRewardedVideo: ", location);
    return true;
}
// The reward is an amount to log; nothing is credited to the player here.
void InterstitialListeners::didCompleteRewardedVideo(const std::string& location, int reward) {
    logInfo(formatText("didCompleteRewardedVideo: reward {0} at location {1}", reward, location));
}
void InterstitialListeners::didDisplayRewardedVideo(const std::string& location) {
    logInfo("didDisplayRewardedVideo: ", location);
}
void InterstitialListeners::didCacheInPlay(const std::string& location) {
    logInfo("didCacheInPlay called: ", location);
}
void InterstitialListeners::didFailToLoadInPlay(const std::string& location, ImpressionError error) {
    logInfo(formatText("didFailToLoadInPlay: {0} at location: {1}", enumName(error), location));
}
void InterstitialListeners::didPauseClickForConfirmation() { logInfo("didPauseClickForConfirmation called"); }

}  // namespace quorvel
