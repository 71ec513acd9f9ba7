/*
 * Passes ad requests to the banner network and keeps handles to what it asked for: the current
 * banner, the interstitial to show next and the one shown last. Creation settles whether this copy
 * is a duplicate; the start step then subscribes to the shared rewarded video and issues the first
 * loads. Banner and interstitial requests create an item, bind its handlers and only then load it.
 * Network events come back through those handlers, which log, and the rewarded video's close also
 * starts a new load. Destruction takes back the rewarded subscriptions.
 */
#include "ads/BannerNetController.h"

#include "ads/SceneSurvivor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(BannerNetController)

void BannerNetController::describe(TypeBuilder<BannerNetController>& t) {
    // The quoted names are separate from the C++ members, so renaming a member does not change its
    // described name.
    t.field("banner_ID", &BannerNetController::banner_ID)
        .field("inter_ID", &BannerNetController::inter_ID)
        .field("Reward_Video_ID", &BannerNetController::Reward_Video_ID)
        .field("bannerIOS_ID", &BannerNetController::bannerIOS_ID)
        .field("interIOS_ID", &BannerNetController::interIOS_ID)
        .op("RequestBanner", &BannerNetController::RequestBanner)
        .op("BannerTL", &BannerNetController::BannerTL)
        .op("BannerTR", &BannerNetController::BannerTR)
        .op("BannerTC", &BannerNetController::BannerTC)
        .op("BannerBC", &BannerNetController::BannerBC)
        .op("BannerBL", &BannerNetController::BannerBL)
        .op("BannerBR", &BannerNetController::BannerBR)
        .op("RequestInterstitial", &BannerNetController::RequestInterstitial)
        .op("RequestRewardBasedVideo", &BannerNetController::RequestRewardBasedVideo)
        .op("ShowInterstitial", &BannerNetController::ShowInterstitial)
        .op("ShowRewardBasedVideo", &BannerNetController::ShowRewardBasedVideo)
        .op("HideBanner", &BannerNetController::HideBanner);
}

// Looked up through the world on each call, so no pointer to the network is kept between calls.
BannerNetwork& BannerNetController::network() const { return Services::of(world()).banners(); }

void BannerNetController::onCreate() {
    // The result is stored because onStart checks it again before it touches the network.
    duplicate_ = removeIfDuplicateSurvivor(*this);
    if (!duplicate_) instance = this;
}

void BannerNetController::onStart() {
    // A duplicate leaves before subscribing, so rewardBasedVideo_ stays false and onDestroy has
    // nothing to undo.
    if (duplicate_) return;
    object().setSurvivesSceneLoads(true);
    RewardedEvents& video = network().rewardedVideo();
    // Tells onDestroy that there are subscriptions to take back.
    rewardBasedVideo_ = true;
    // All seven subscriptions are made before the first load below, so no event of that load can
    // come before its handler. Each lambda captures this, which is why onDestroy has to remove
    // them.
    video.loaded.subscribe(*this, [this] { HandleRewardBasedVideoLoaded(); });
    video.failedToLoad.subscribe(*this, [this](std::string m) { HandleRewardBasedVideoFailedToLoad(m); });
    video.opening.subscribe(*this, [this] { HandleRewardBasedVideoOpened(); });
    video.started.subscribe(*this, [this] { HandleRewardBasedVideoStarted(); });
    video.rewarded.subscribe(*this, [this](double a, std::string type) { HandleRewardBasedVideoRewarded(a, type); });
    video.closed.subscribe(*this, [this] { HandleRewardBasedVideoClosed(); });
    video.leftApplication.subscribe(*this, [this] { HandleRewardBasedVideoLeftApplication(); });
    RequestRewardBasedVideo();
    RequestInterstitial();
}

void BannerNetController::onDestroy() {
    // False for a duplicate and for a controller destroyed before onStart ran.
    if (!rewardBasedVideo_) return;
    // The shared video outlives this controller; take its subscriptions back.
    RewardedEvents& video = network().rewardedVideo();
    // Has to mirror the list in onStart: an event added there needs its unsubscribe here, or its
    // lambda would keep pointing at a destroyed controller.
    video.loaded.unsubscribe(*this);
    video.failedToLoad.unsubscribe(*this);
    video.opening.unsubscribe(*this);
    video.started.unsubscribe(*this);
    video.rewarded.unsubscribe(*this);
    video.closed.unsubscribe(*this);
    video.leftApplication.unsubscribe(*this);
}

// Connects the five events of one banner or one interstitial. Both kinds share the BannerEvents
// type, so forBanner alone decides which group of handlers is used.
void BannerNetController::bindEvents(BannerEvents& events, bool forBanner) {
    if (forBanner) {
        events.loaded.subscribe(*this, [this] { HandleAdLoaded(); });
        events.failedToLoad.subscribe(*this, [this](std::string m) { HandleAdFailedToLoad(m); });
        events.opening.subscribe(*this, [this] { HandleAdOpened(); });
        events.closed.subscribe(*this, [this] { HandleAdClosed(); });
        events.leftApplication.subscribe(*this, [this] { HandleAdLeftApplication(); });
    } else {
        events.loaded.subscribe(*this, [this] { HandleInterstitialLoaded(); });
        events.failedToLoad.subscribe(*this, [this](std::string m) { HandleInterstitialFailedToLoad(m); });
        events.opening.subscribe(*this, [this] { HandleInterstitialOpened(); });
        events.closed.subscribe(*this, [this] { HandleInterstitialClosed(); });
        events.leftApplication.subscribe(*this, [this] { HandleInterstitialLeftApplication(); });
    }
}

// Common path of all seven placement methods: destroy the current banner, create the new one, bind
// its events, then load it. The size and position are the only things the callers choose.
void BannerNetController::requestBannerAt(BannerSize size, BannerPosition position) {
    BannerNetwork& net = network();
    // The replaced banner would otherwise stay on screen with no way to remove it.
    if (bannerView_ && net.bannerExists(bannerView_)) net.destroyBanner(bannerView_);
    // Overwrites the old handle, so the old banner has to be destroyed before this line.
    bannerView_ = net.createBanner(banner_ID, size, position);
    // With no event set for the new handle, nothing is bound and no load is started.
    if (BannerEvents* events = net.bannerEvents(bannerView_)) {
        // Bound before loadBanner so that the load's result finds its handlers in place.
        bindEvents(*events, true);
        net.loadBanner(bannerView_, createAdRequest());
    }
}

// Uses the same position as BannerBC but asks for the SmartBanner size.
void BannerNetController::RequestBanner() { requestBannerAt(BannerSize::SmartBanner, BannerPosition::BottomCenter); }
void BannerNetController::BannerTL() { requestBannerAt(BannerSize::Banner, BannerPosition::TopLeft); }
void BannerNetController::BannerTR() { requestBannerAt(BannerSize::Banner, BannerPosition::TopRight); }
void BannerNetController::BannerTC() { requestBannerAt(BannerSize::Banner, BannerPosition::TopCenter); }
void BannerNetController::BannerBC() { requestBannerAt(BannerSize::Banner, BannerPosition::BottomCenter); }
void BannerNetController::BannerBL() { requestBannerAt(BannerSize::Banner, BannerPosition::BottomLeft); }
void BannerNetController::BannerBR() { requestBannerAt(BannerSize::Banner, BannerPosition::BottomRight); }

// Prepares the next interstitial without showing it. Called from onStart and from both branches of
// ShowInterstitial, so it has to cope with no earlier one, an unshown one and one that has just
// been shown.
void BannerNetController::RequestInterstitial() {
    BannerNetwork& net = network();
    // The one this replaces is let go unless it is on screen: each request (every Play)
    // would otherwise keep one more interstitial for the rest of the run.
    if (interstitial_ && interstitial_ != shown_ && net.interstitialExists(interstitial_))
        net.destroyInterstitial(interstitial_);
    // From here interstitial_ names the new one; an interstitial on screen is then reachable only
    // through shown_.
    interstitial_ = net.createInterstitial(inter_ID);
    // Follows the same order as banners: bind first, load second, and neither when there is no
    // event set.
    if (BannerEvents* events = net.interstitialEvents(interstitial_)) {
        bindEvents(*events, false);
        net.loadInterstitial(interstitial_, createAdRequest());
    }
}

// Takes no handle, because the rewarded video belongs to the network and is shared.
void BannerNetController::RequestRewardBasedVideo() { network().loadRewardedVideo(AdRequest{}, Reward_Video_ID); }

// Shows the current interstitial if it has loaded and has a new one requested either way. Take A
// loaded first: A is shown, shown_ becomes A and B is requested. The next call with B loaded
// destroys A, shows B and requests C, so at most two handles are held at a time.
void BannerNetController::ShowInterstitial() {
    BannerNetwork& net = network();
    if (interstitial_ && net.isInterstitialLoaded(interstitial_)) {
        // The one shown before closed long ago (an interstitial shows once).
        if (shown_ && net.interstitialExists(shown_)) net.destroyInterstitial(shown_);
        net.showInterstitial(interstitial_);
        // Has to be set before RequestInterstitial, which compares the two handles; otherwise it
        // would destroy the interstitial just put on screen.
        shown_ = interstitial_;
        RequestInterstitial();
    } else {
        // An interstitial that isn't ready is replaced by a fresh request, and this call shows
        // nothing.
        RequestInterstitial();
        logInfo("Interstitial is not ready yet.");
    }
}

// Shows the shared video only if it is loaded. Otherwise it just logs and requests no load; loads
// come from onStart, the closed event or a direct call to RequestRewardBasedVideo.
void BannerNetController::ShowRewardBasedVideo() {
    BannerNetwork& net = network();
    if (net.isRewardedVideoLoaded()) {
        logInfo("rewarded chL PARA");
        net.showRewardedVideo();
    } else {
        logInfo("rewarded NAI CHALA");
        logInfo("Reward based video ad is not ready yet.");
    }
}

void BannerNetController::HideBanner() {
    if (!bannerView_) return;
    BannerNetwork& net = network();
    // The network may no longer have the banner although the handle is still set, so its existence
    // is checked first.
    if (net.bannerExists(bannerView_)) net.destroyBanner(bannerView_);
    // Clearing the handle makes a second call return at the top.
    bannerView_ = BannerHandle{};
}

// The banner handlers change no state, so a failed load leaves bannerView_ set and is not retried
// here.
void BannerNetController::HandleAdLoaded() { logInfo("HandleAdLoaded event received."); }
void BannerNetController::HandleAdFailedToLoad(const std::string& message) {
    logInfo("HandleFailedToReceiveAd event received with message: ", outsideText(message));
}
void BannerNetController::HandleAdOpened() { logInfo("HandleAdOpened event received"); }
void BannerNetController::HandleAdClosed() { logInfo("HandleAdClosed event received"); }
void BannerNetController::HandleAdLeftApplication() { logInfo("HandleAdLeftApplication event received"); }
// The interstitial handlers only log too. Readiness is asked of the network in ShowInterstitial,
// not remembered from this event.
void BannerNetController::HandleInterstitialLoaded() { logInfo("HandleInterstitialLoaded event received."); }
void BannerNetController::HandleInterstitialFailedToLoad(const std::string& message) {
    logInfo("HandleInterstitialFailedToLoad event received with message: ", outsideText(message));
}
void BannerNetController::HandleInterstitialOpened() { logInfo("HandleInterstitialOpened event received"); }
void BannerNetController::HandleInterstitialClosed() { logInfo("HandleInterstitialClosed event received"); }
void BannerNetController::HandleInterstitialLeftApplication() {
    logInfo("HandleInterstitialLeftApplication event received");
}
void BannerNetController::HandleRewardBasedVideoLoaded() { logInfo("HandleRewardBasedVideoLoaded event received"); }
// Starts no new load, so after a failure the video stays unloaded until something requests it
// again.
void BannerNetController::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    logInfo("HandleRewardBasedVideoFailedToLoad event received with message: ", outsideText(message));
}
void BannerNetController::HandleRewardBasedVideoOpened() { logInfo("HandleRewardBasedVideoOpened event received"); }
void BannerNetController::HandleRewardBasedVideoStarted() { logInfo("HandleRewardBasedVideoStarted event received"); }
void BannerNetController::HandleRewardBasedVideoRewarded(double amount, const std::string& type) {
    logInfo("HandleRewardBasedVideoRewarded event received for ", amount, " ", type);
}
// The closed event is the one place where a handler acts on the network. The subscriptions from
// onStart stay in place, so the new load reports to the same handlers.
void BannerNetController::HandleRewardBasedVideoClosed() {
    logInfo("HandleRewardBasedVideoClosed event received");
    RequestRewardBasedVideo();
}
void BannerNetController::HandleRewardBasedVideoLeftApplication() {
    logInfo("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace quorvel
