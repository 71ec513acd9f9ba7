/*
 * Asks the video network for plain and rewarded ads and reports through the class-wide
 * videoFinished flag. The flag is also set when no ad is ready, so it covers "nothing to show" as
 * well as a reported result. A Video that never starts does not initialise the network itself and
 * relies on that being done elsewhere.
 */
#include "ads/Video.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/services/Services.h"
#include "platform/services/VideoNetwork.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Video)

void Video::describe(TypeBuilder<Video>& t) {
    t.field("VideoNetGameId", &Video::VideoNetGameId)
        .field("TestMode", &Video::TestMode)
        .op("ShowAd", &Video::ShowAd)
        .op("ShowRewardedAd", &Video::ShowRewardedAd)
        .op("HandleShowResult", &Video::HandleShowResult);
}

// An attached world takes precedence; with none attached, home_ is null and the component's own
// world is used.
Services& Video::services() const { return Services::of(home_ ? *home_ : world()); }

void Video::onStart() {
    ifVideoDialogue = true;
    VideoNetwork& net = services().video();
    net.initialize(VideoNetGameId, TestMode);
    if (net.isInitialized()) logInfo("Initilaised");
}

// The dialogue is removed whether or not an ad was ready; not finding one is fine.
void Video::onTap() {
    ShowRewardedAd();
    if (SceneObject* dialogue = world().find("VideoAdDialogue(Clone)")) world().destroy(dialogue);
}

void Video::ShowAd() {
    VideoNetwork& net = services().video();
    if (net.isReady()) {
        logInfo(" videonet add");
        net.show();
    } else {
        logInfo(" videonet No Add");
        videoFinished = true;
    }
}

void Video::ShowRewardedAd() {
    VideoNetwork& net = services().video();
    logInfo(net.isReady(kRewardedPlacement));
    if (net.isReady(kRewardedPlacement)) {
        logInfo(" RewardedAds Loaded");
        // The callback arrives with the network's result, cast to the integer that
        // HandleShowResult switches on.
        net.show(kRewardedPlacement, VideoNetwork::ResultCallback(
                                          this, [this](VideoResult r) { HandleShowResult(static_cast<int>(r)); }));
    } else {
        logInfo(" Rewarded Sprru No Add");
        videoFinished = true;
    }
}

void Video::HandleShowResult(int result) {
    switch (result) {
        case 0:
            logInfo("The ad failed to be shown.");
            videoFinished = true;
            break;
        case 1:
            logInfo("The ad was skipped before reaching the end.");
            videoFinished = true;
            break;
        case 2:
            logInfo("The ad was successfully shown.");
            videoFinished = true;
            logInfo("Level Unlock");
            break;
        // An unknown result leaves videoFinished as it was.
        default:
            break;
    }
}

}  // namespace quorvel
