/*
 * Fills the interstitial cache ahead of use; the "Default" location that CallingAds shows is not
 * among these and is requested there on demand.
 */
#include "ads/chacheCalls.h"

#include "platform/services/InterstitialNetwork.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(chacheCalls)

void chacheCalls::describe(TypeBuilder<chacheCalls>&) {}

void chacheCalls::onStart() {
    InterstitialNetwork& net = Services::of(world()).interstitialNet();
    net.cacheInterstitial("Main Menu");
    net.cacheInterstitial("GameLoopEnd");
    net.cacheInterstitial("Static");
}

}  // namespace quorvel
