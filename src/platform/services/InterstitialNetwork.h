#pragma once
// The interstitial network, offline: interstitials cached and shown at named
// locations, and the 25 delegate events it sends (interstitials, the more-apps
// page, rewarded videos, in-play ads, click confirmation). The game only
// caches and shows interstitials; any event can also be injected (tests,
// input scripts) to drive the listener.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/services/ServiceEvent.h"

namespace quorvel {

class Services;

enum class NetEventKind {
    didFailToLoadInterstitial, didDismissInterstitial, didCloseInterstitial, didClickInterstitial,
    didCacheInterstitial, shouldDisplayInterstitial, didDisplayInterstitial,
    didFailToLoadMoreApps, didDismissMoreApps, didCloseMoreApps, didClickMoreApps, didCacheMoreApps,
    shouldDisplayMoreApps, didDisplayMoreApps,
    didFailToLoadRewardedVideo, didDismissRewardedVideo, didCloseRewardedVideo, didClickRewardedVideo,
    didCacheRewardedVideo, shouldDisplayRewardedVideo, didCompleteRewardedVideo, didDisplayRewardedVideo,
    didCacheInPlay, didFailToLoadInPlay,
    didPauseClickForConfirmation,
};
constexpr std::size_t kNetEventCount = 25;

// The network's impression error codes.
enum class ImpressionError {
    Internal, NetworkUnavailable, NoFill, InvalidLocation, NotCached, AlreadyShowing, Cancelled, Timeout
};

template <>
struct EnumTraits<NetEventKind> {
    using K = NetEventKind;
    static constexpr std::array entries{
        std::pair{K::didFailToLoadInterstitial, "didFailToLoadInterstitial"},
        std::pair{K::didDismissInterstitial, "didDismissInterstitial"},
        std::pair{K::didCloseInterstitial, "didCloseInterstitial"},
        std::pair{K::didClickInterstitial, "didClickInterstitial"},
        std::pair{K::didCacheInterstitial, "didCacheInterstitial"},
        std::pair{K::shouldDisplayInterstitial, "shouldDisplayInterstitial"},
        std::pair{K::didDisplayInterstitial, "didDisplayInterstitial"},
        std::pair{K::didFailToLoadMoreApps, "didFailToLoadMoreApps"},
        std::pair{K::didDismissMoreApps, "didDismissMoreApps"},
        std::pair{K::didCloseMoreApps, "didCloseMoreApps"},
        std::pair{K::didClickMoreApps, "didClickMoreApps"},
        std::pair{K::didCacheMoreApps, "didCacheMoreApps"},
        std::pair{K::shouldDisplayMoreApps, "shouldDisplayMoreApps"},
        std::pair{K::didDisplayMoreApps, "didDisplayMoreApps"},
        std::pair{K::didFailToLoadRewardedVideo, "didFailToLoadRewardedVideo"},
        std::pair{K::didDismissRewardedVideo, "didDismissRewardedVideo"},
        std::pair{K::didCloseRewardedVideo, "didCloseRewardedVideo"},
        std::pair{K::didClickRewardedVideo, "didClickRewardedVideo"},
        std::pair{K::didCacheRewardedVideo, "didCacheRewardedVideo"},
        std::pair{K::shouldDisplayRewardedVideo, "shouldDisplayRewardedVideo"},
        std::pair{K::didCompleteRewardedVideo, "didCompleteRewardedVideo"},
        std::pair{K::didDisplayRewardedVideo, "didDisplayRewardedVideo"},
        std::pair{K::didCacheInPlay, "didCacheInPlay"},
        std::pair{K::didFailToLoadInPlay, "didFailToLoadInPlay"},
        std::pair{K::didPauseClickForConfirmation, "didPauseClickForConfirmation"}};
};
template <>
struct EnumTraits<ImpressionError> {
    using E = ImpressionError;
    static constexpr std::array entries{
        std::pair{E::Internal, "Internal"},         std::pair{E::NetworkUnavailable, "NetworkUnavailable"},
        std::pair{E::NoFill, "NoFill"},             std::pair{E::InvalidLocation, "InvalidLocation"},
        std::pair{E::NotCached, "NotCached"},       std::pair{E::AlreadyShowing, "AlreadyShowing"},
        std::pair{E::Cancelled, "Cancelled"},       std::pair{E::Timeout, "Timeout"}};
};

// Which arguments an event carries besides (most of them) its location.
bool netEventHasLocation(NetEventKind kind);
bool netEventHasError(NetEventKind kind);
bool netEventHasReward(NetEventKind kind);
bool netEventAsks(NetEventKind kind);  // the should-display questions

struct NetEvent {
    NetEventKind kind = NetEventKind::didCacheInterstitial;
    std::string location;
    ImpressionError error = ImpressionError::Internal;
    int reward = 0;
};

class InterstitialNetwork {
public:
    // Handlers answer the should-display questions; other events ignore the result.
    using Handler = std::function<bool(const NetEvent&)>;

    explicit InterstitialNetwork(Services& services) : services_(services) {}

    void subscribe(NetEventKind kind, Component& owner, Handler handler);
    // Removes the latest subscription of `owner` to `kind`; false if there was none.
    bool unsubscribe(NetEventKind kind, const Component& owner);
    std::size_t subscribers(NetEventKind kind) const { return events_[index(kind)].size(); }

    // An unknown location is an error line: false / nothing done.
    bool hasCachedInterstitial(std::string_view location) const;
    void cacheInterstitial(std::string_view location);
    // Not cached, or another interstitial on screen: an error line and a
    // didFailToLoadInterstitial on a later frame.
    void showInterstitial(std::string_view location);
    bool showing() const { return showing_; }
    bool isKnownLocation(std::string_view location) const;

    // Delivers `event` `delayFrames` (>= 1) from now, as if the network sent it.
    void inject(NetEvent event, int delayFrames = 1);
    // Reads {"event": name, "location": ..., "error": name, "reward": n, "delayFrames": n};
    // nullopt (with `error` set) on an unknown name or a wrong value.
    static std::optional<std::pair<NetEvent, int>> parseInjection(const nlohmann::json& j, std::string& error);

private:
    struct LocationState {
        bool cached = false;
        bool caching = false;
    };
    static std::size_t index(NetEventKind k) { return static_cast<std::size_t>(k); }
    // Sends an event to every listener; true unless a should-display handler said no.
    bool send(const NetEvent& event);
    void display(const std::string& location);
    void endDisplay(const std::string& location, const std::string& choice);
    bool checkLocation(std::string_view location, const char* op) const;

    Services& services_;
    std::array<ServiceEventOf<bool, const NetEvent&>, kNetEventCount> events_;
    std::map<std::string, LocationState, std::less<>> locations_;
    bool showing_ = false;
};

}  // namespace quorvel
