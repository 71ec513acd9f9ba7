#pragma once
// CallingAds: the facade every screen asks for ads through its class-wide
// slot. Each operation forwards one request to one network and returns at
// once; nothing flows back to the caller.
#include <memory>

#include "ads/Video.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class BannerNetController;

class CallingAds : public Component {
    QUORVEL_COMPONENT(CallingAds, Component)
public:
    // The facade created last.
    static inline Ref<CallingAds> instance;

    CallingAds();
    ~CallingAds() override;

    // Its object exists; publishes itself.
    void onCreate() override;

    void ShowBannerNetInterstitial();
    void ShowVideoNetAd();
    void ShowVideoNetRewarded();
    void rewardedadd();
    void ShowInterstitialNetAd();
    void HideBaner();
    void bannerTL();
    void bannerTR();
    void bannerTC();
    void bannerBC();
    void bannerBL();
    void bannerBR();

    // The facade's own video object (on no scene object; it never starts).
    Video& video() const { return *obj; }

private:
    Video& ownVideo();
    // Runs `step` on the banner controller, or writes one error line naming `op`.
    void toBanners(const char* op, void (BannerNetController::*step)()) const;

    std::unique_ptr<Video> obj;
};

}  // namespace quorvel
