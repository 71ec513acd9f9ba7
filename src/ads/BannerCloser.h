#pragma once
// BannerCloser: a close target for the banner. It survives scene loads, finds
// the "BannerAds" controller when it is created, and when tapped (its own 2D
// collider under the pointer) hides the banner and removes itself.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class BannerNetController;

class BannerCloser : public Component {
    QUORVEL_COMPONENT(BannerCloser, Component)
public:
    // Its object exists; "BannerAds" is looked up here (it has to exist already).
    void onCreate() override;
    // A pointer-down on its own 2D collider closes the banner.
    void onFrame() override;

    // Hides the banner through the controller found at creation, then destroys this object.
    void closeBanner();

    SceneObject* bannerAdsObject() const { return bannerAds.get(); }
    BannerNetController* controller() const { return bannerAdsScript.get(); }
    bool isDuplicate() const { return duplicate_; }

private:
    Ref<SceneObject> bannerAds;
    Ref<BannerNetController> bannerAdsScript;
    bool duplicate_ = false;
};

}  // namespace quorvel
