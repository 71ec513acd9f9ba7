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

CallingAds::CallingAds() : obj(std::make_unique<Video>()) {}
CallingAds::~CallingAds() = default;

void CallingAds::onCreate() {
    obj->attachToWorld(world());
    instance = this;
}

BannerNetController* CallingAds::banners(const char* op) const {
    return BannerNetController::instance.require(std::string("CallingAds.") + op, "BannerNetController.instance");
}

void CallingAds::ShowBannerNetInterstitial() {
    if (auto* b = banners("ShowBannerNetInterstitial")) b->ShowInterstitial();
}
void CallingAds::ShowVideoNetAd() { obj->ShowAd(); }
void CallingAds::ShowVideoNetRewarded() { obj->ShowRewardedAd(); }
void CallingAds::rewardedadd() {
    if (auto* b = banners("rewardedadd")) b->ShowRewardBasedVideo();
}
void CallingAds::ShowInterstitialNetAd() {
    InterstitialNetwork& net = Services::of(world()).interstitialNet();
    if (net.hasCachedInterstitial("Default"))
        net.showInterstitial("Default");
    else
        net.cacheInterstitial("Default");
}
void CallingAds::HideBaner() {
    if (auto* b = banners("HideBaner")) b->HideBanner();
}
void CallingAds::bannerTL() {
    if (auto* b = banners("bannerTL")) b->BannerTL();
}
void CallingAds::bannerTR() {
    if (auto* b = banners("bannerTR")) b->BannerTR();
}
void CallingAds::bannerTC() {
    if (auto* b = banners("bannerTC")) b->BannerTC();
}
void CallingAds::bannerBC() {
    if (auto* b = banners("bannerBC")) b->BannerBC();
}
void CallingAds::bannerBL() {
    if (auto* b = banners("bannerBL")) b->BannerBL();
}
void CallingAds::bannerBR() {
    if (auto* b = banners("bannerBR")) b->BannerBR();
}

}  // namespace quorvel
