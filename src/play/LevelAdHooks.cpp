/*
 * Turns level outcomes and leaving buttons into requests to the scene's CallingAds. The two
 * outcome hooks first read a saved counter and skip odd values, while the three button hooks ask
 * on each call. With no CallingAds the request is dropped and play goes on.
 */
#include "play/LevelAdHooks.h"

#include "ads/CallingAds.h"
#include "progress/SavedProgress.h"

namespace quorvel::LevelAdHooks {
namespace {

// The facade of this scene, or nullptr after one error line naming the asking operation.
CallingAds* facade(const char* op) { return CallingAds::instance.require(op, "CallingAds.instance"); }

bool even(int n) { return (n & 1) == 0; }

}  // namespace

void afterCompletion(PrefStoreBase* prefs) {
    // Counts 1, 2, 3, 4 ask at 2 and 4. Zero is even as well, so a call before the first raise
    // would also ask.
    if (!even(SavedProgress::of(prefs).wincount())) return;
    if (CallingAds* ads = facade("GamePlay.HandleAds")) ads->ShowVideoNetAd();
}

void afterTimeOver(PrefStoreBase* prefs) {
    if (!even(SavedProgress::of(prefs).timeover())) return;
    if (CallingAds* ads = facade("GamePlay.HandleAdsOnTimeOver")) ads->ShowVideoNetRewarded();
}

void onRestart() {
    if (CallingAds* ads = facade("GamePlay.restart")) ads->ShowBannerNetInterstitial();
}

void onNext() {
    if (CallingAds* ads = facade("GamePlay.Next")) ads->ShowBannerNetInterstitial();
}

void onMenu() {
    if (CallingAds* ads = facade("GamePlay.Menu")) ads->ShowVideoNetAd();
}

}  // namespace quorvel::LevelAdHooks
