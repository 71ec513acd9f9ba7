/*
 * Ties the life of a tappable object to the banner it closes. Creation rules out a duplicate and
 * looks up the controller, each frame polls for a tap, and closing hides the banner before
 * removing the object.
 */
#include "ads/BannerCloser.h"

#include "ads/BannerNetController.h"
#include "ads/SceneSurvivor.h"
#include "ads/FlatTap.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(BannerCloser)

void BannerCloser::describe(TypeBuilder<BannerCloser>&) {}

void BannerCloser::onCreate() {
    duplicate_ = removeIfDuplicateSurvivor(*this);
    // A duplicate stops here, so it is never marked to survive scene loads and never looks up the
    // controller.
    if (duplicate_) return;
    object().setSurvivesSceneLoads(true);
    bannerAds = world().find("BannerAds");
    if (SceneObject* o = bannerAds.get()) bannerAdsScript = o->getComponent<BannerNetController>();
    if (!bannerAdsScript) componentError(*this, "Awake", "no 'BannerAds' object with a BannerNetController");
}

void BannerCloser::onFrame() {
    if (!duplicate_ && tappedOwnFlatShape(*this, "BannerCloser.Update")) closeBanner();
}

void BannerCloser::closeBanner() {
    // Makes a repeated call do nothing once the object is destroyed.
    if (duplicate_ || object().destroyed()) return;
    if (auto* banners = bannerAdsScript.require("BannerCloser.closeBanner", "bannerAdsScript")) banners->HideBanner();
    // Runs even when no controller was found, so the closer goes away in either case.
    world().destroy(&object());
}

}  // namespace quorvel
