#pragma once
// BannerNetController: the one component that drives the banner network:
// banners at seven placements, one current interstitial and the network's
// shared rewarded video. It sits on "BannerAds", which survives scene loads.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/services/BannerNetwork.h"

namespace quorvel {

class BannerNetController : public Component {
    QUORVEL_COMPONENT(BannerNetController, Component)
public:
    // The controller created last (a duplicate that destroys itself never takes it).
    static inline Ref<BannerNetController> instance;

    std::string banner_ID;
    std::string inter_ID;
    std::string Reward_Video_ID;
    std::string bannerIOS_ID;  // another phone platform; read by nothing here
    std::string interIOS_ID;   // another phone platform; read by nothing here

    // Its object and every other component on it exist; the duplicate check runs here.
    void onCreate() override;
    // Everything of its scene has been created: takes the rewarded video and loads.
    void onStart() override;
    void onDestroy() override;

    // Banner placements: each one replaces (and destroys) the current banner.
    void RequestBanner();
    void BannerTL();
    void BannerTR();
    void BannerTC();
    void BannerBC();
    void BannerBL();
    void BannerBR();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ShowInterstitial();
    void ShowRewardBasedVideo();
    // Destroys the current banner; without one it does nothing.
    void HideBanner();
    AdRequest createAdRequest() const { return AdRequest{}; }

    // Network event handlers; each writes one line.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(double amount, const std::string& type);
    // Logs, then loads the shared video again so the next show request can succeed.
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    BannerHandle bannerView() const { return bannerView_; }
    InterstitialHandle interstitial() const { return interstitial_; }
    bool hasRewardBasedVideo() const { return rewardBasedVideo_; }
    bool isDuplicate() const { return duplicate_; }

private:
    BannerNetwork& network() const;
    void requestBannerAt(BannerSize size, BannerPosition position);
    void bindEvents(BannerEvents& events, bool forBanner);

    BannerHandle bannerView_;
    InterstitialHandle interstitial_;
    InterstitialHandle shown_;  // the last one put on screen; let go when the next one shows
    bool rewardBasedVideo_ = false;  // the network's shared video has been taken
    bool duplicate_ = false;
};

}  // namespace quorvel
