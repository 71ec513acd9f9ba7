/*
 * Turns argument-free calls into requests to three ad back ends: the banner controller behind its
 * class-wide slot, this component's own Video, and the interstitial network among the world's
 * services. Banner calls share one helper that takes a member-function pointer; video calls share
 * another that binds the Video to a world first.
 */
#include "ads/CallingAds.h"

#include <string>

#include "ads/BannerNetController.h"
#include "platform/services/InterstitialNetwork.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(CallingAds)

void CallingAds::describe(TypeBuilder<CallingAds>& t) {
    t.op("ShowBannerNetInterstitial", &CallingAds::ShowBannerNetInterstitial)
        .op("ShowVideoNetAd", &CallingAds::ShowVideoNetAd)
        .op("ShowVideoNetRewarded", &CallingAds::ShowVideoNetRewarded)
        .op("rewardedadd", &CallingAds::rewardedadd)
        .op("ShowInterstitialNetAd", &CallingAds::ShowInterstitialNetAd)
        .op("HideBaner", &CallingAds::HideBaner)
        .op("bannerTL", &CallingAds::bannerTL)
        .op("bannerTR", &CallingAds::bannerTR)
        .op("bannerTC", &CallingAds::bannerTC)
        .op("bannerBC", &CallingAds::bannerBC)
        .op("bannerBL", &CallingAds::bannerBL)
        .op("bannerBR", &CallingAds::bannerBR);
}

// The Video is made here, not in onCreate, so that video() and ownVideo() have an object to
// dereference even before creation.
CallingAds::CallingAds() : obj(std::make_unique<Video>()) {}
CallingAds::~CallingAds() = default;

void CallingAds::onCreate() {
    obj->attachToWorld(world());
    instance = this;
}

// Reads the slot again at each call, so it holds no pointer to a controller that may be replaced.
// The error name is built from op: "bannerTL" is reported as "CallingAds.bannerTL".
void CallingAds::toBanners(const char* op, void (BannerNetController::*step)()) const {
    if (auto* b = BannerNetController::instance.require(std::string("CallingAds.") + op, "BannerNetController.instance"))
        (b->*step)();
}

void CallingAds::ShowBannerNetInterstitial() {
    toBanners("ShowBannerNetInterstitial", &BannerNetController::ShowInterstitial);
}
Video& CallingAds::ownVideo() {
    // Bound here as well as in onCreate: a facade can be called before it was created.
    obj->attachToWorld(world());
    return *obj;
}

void CallingAds::ShowVideoNetAd() { ownVideo().ShowAd(); }
void CallingAds::ShowVideoNetRewarded() { ownVideo().ShowRewardedAd(); }
void CallingAds::rewardedadd() { toBanners("rewardedadd", &BannerNetController::ShowRewardBasedVideo); }
// Shows the "Default" interstitial only when one is cached. Otherwise this call just requests
// caching and shows nothing, and a later call can show it.
void CallingAds::ShowInterstitialNetAd() {
    InterstitialNetwork& net = Services::of(world()).interstitialNet();
    if (net.hasCachedInterstitial("Default"))
        net.showInterstitial("Default");
    else
        net.cacheInterstitial("Default");
}
void CallingAds::HideBaner() { toBanners("HideBaner", &BannerNetController::HideBanner); }
void CallingAds::bannerTL() { toBanners("bannerTL", &BannerNetController::BannerTL); }
void CallingAds::bannerTR() { toBanners("bannerTR", &BannerNetController::BannerTR); }
void CallingAds::bannerTC() { toBanners("bannerTC", &BannerNetController::BannerTC); }
void CallingAds::bannerBC() { toBanners("bannerBC", &BannerNetController::BannerBC); }
void CallingAds::bannerBL() { toBanners("bannerBL", &BannerNetController::BannerBL); }
void CallingAds::bannerBR() { toBanners("bannerBR", &BannerNetController::BannerBR); }

}  // namespace quorvel
