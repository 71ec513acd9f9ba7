#pragma once
// The ad points of level play, kept apart from the level controller: each
// asks the ad facade and returns at once; no ad result flows back.
namespace quorvel {

class PrefStoreBase;

namespace LevelAdHooks {

// A video ad after every second completion ("wincount" already raised for this one).
void afterCompletion(PrefStoreBase* prefs);
// A rewarded-video offer after every second time-over ("timeover" already raised).
void afterTimeOver(PrefStoreBase* prefs);
// The three leaving buttons: restart and next ask for the banner-network
// interstitial, menu for the plain video ad.
void onRestart();
void onNext();
void onMenu();

}  // namespace LevelAdHooks
}  // namespace quorvel
