#pragma once
// InterstitialListeners: listens to the interstitial network's 25 events,
// logs one line each, says yes to every should-display question, and keeps the
// banner out of the way of an interstitial (hidden on display, requested
// again on close or click). Its object survives scene loads.
#include <string>

#include "platform/core/Component.h"
#include "platform/services/InterstitialNetwork.h"

namespace quorvel {

class InterstitialListeners : public Component {
    QUORVEL_COMPONENT(InterstitialListeners, Component)
public:
    static constexpr const char* kDefaultTag = "[InterstitialNet] ";

    // Prefix of the seven interstitial lines, joined as plain text.
    std::string Tag = kDefaultTag;

    // Its object exists; a second copy from a reloaded scene removes itself here.
    void onCreate() override;
    // Every enable subscribes all 25 handlers; every disable (and destruction) removes them.
    void onEnable() override;
    void onStart() override;
    void onDisable() override;

    void didFailToLoadInterstitial(const std::string& location, ImpressionError error);
    void didDismissInterstitial(const std::string& location);
    void didCloseInterstitial(const std::string& location);
    void didClickInterstitial(const std::string& location);
    void didCacheInterstitial(const std::string& location);
    bool shouldDisplayInterstitial(const std::string& location);
    void didDisplayInterstitial(const std::string& location);
    void didFailToLoadMoreApps(const std::string& location, ImpressionError error);
    void didDismissMoreApps(const std::string& location);
    void didCloseMoreApps(const std::string& location);
    void didClickMoreApps(const std::string& location);
    void didCacheMoreApps(const std::string& location);
    bool shouldDisplayMoreApps(const std::string& location);
    void didDisplayMoreApps(const std::string& location);
    void didFailToLoadRewardedVideo(const std::string& location, ImpressionError error);
    void didDismissRewardedVideo(const std::string& location);
    void didCloseRewardedVideo(const std::string& location);
    void didClickRewardedVideo(const std::string& location);
    void didCacheRewardedVideo(const std::string& location);
    bool shouldDisplayRewardedVideo(const std::string& location);
    void didCompleteRewardedVideo(const std::string& location, int reward);
    void didDisplayRewardedVideo(const std::string& location);
    void didCacheInPlay(const std::string& location);
    void didFailToLoadInPlay(const std::string& location, ImpressionError error);
    void didPauseClickForConfirmation();

    bool subscribed() const { return subscribed_; }

private:
    // Runs one handler for a network event; answers the should-display questions.
    bool dispatch(const NetEvent& event);
    void tellBanners(const char* handler, bool hide);

    bool subscribed_ = false;
    bool duplicate_ = false;
};

}  // namespace quorvel
