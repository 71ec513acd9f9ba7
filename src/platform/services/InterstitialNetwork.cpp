/*
 * Caches and shows interstitials per named location and passes network events to subscribed
 * listeners. A location goes from caching to cached on a later frame; a show then asks the
 * listeners through shouldDisplayInterstitial, opens an overlay if none refuses, and reports its
 * end through endDisplay. Every event, whether real or injected, goes out through send, which
 * traces it and combines the answers. One showing_ flag covers all locations, so only one
 * interstitial can be up at a time.
 */
#include "platform/services/InterstitialNetwork.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {
constexpr const char* kAds = "ads";
using K = NetEventKind;
}  // namespace

bool netEventHasLocation(NetEventKind kind) { return kind != K::didPauseClickForConfirmation; }
bool netEventHasError(NetEventKind kind) {
    return kind == K::didFailToLoadInterstitial || kind == K::didFailToLoadMoreApps ||
           kind == K::didFailToLoadRewardedVideo || kind == K::didFailToLoadInPlay;
}
bool netEventHasReward(NetEventKind kind) { return kind == K::didCompleteRewardedVideo; }
bool netEventAsks(NetEventKind kind) {
    return kind == K::shouldDisplayInterstitial || kind == K::shouldDisplayMoreApps ||
           kind == K::shouldDisplayRewardedVideo;
}

void InterstitialNetwork::subscribe(NetEventKind kind, Component& owner, Handler handler) {
    events_[index(kind)].subscribe(owner, std::move(handler));
}

bool InterstitialNetwork::unsubscribe(NetEventKind kind, const Component& owner) {
    return events_[index(kind)].unsubscribe(owner);
}

bool InterstitialNetwork::isKnownLocation(std::string_view location) const {
    const auto& known = services_.config().interstitialLocations;
    return std::find(known.begin(), known.end(), location) != known.end();
}

bool InterstitialNetwork::checkLocation(std::string_view location, const char* op) const {
    if (isKnownLocation(location)) return true;
    logError("InterstitialNetwork.", op, ": unknown location '", location, "'");
    return false;
}

// The trace text carries only the fields that belong to the kind, so an error value left in a
// success event does not show up.
bool InterstitialNetwork::send(const NetEvent& e) {
    std::string text = "interstitialnet." + enumName(e.kind);
    if (netEventHasLocation(e.kind)) text += " location=" + traceValue(e.location);
    if (netEventHasError(e.kind)) text += " error=" + enumName(e.error);
    if (netEventHasReward(e.kind)) text += " reward=" + std::to_string(e.reward);
    // Questions are traced with their answer, other events before their listeners act.
    const bool asks = netEventAsks(e.kind);
    if (!asks) Trace::get().write(kAds, text);
    bool answer = true;
    // One refusal is enough: answers yes, no, yes give false, and with no listeners the answer
    // stays true.
    events_[index(e.kind)].emit(kAds, enumName(e.kind), [&answer](bool yes) { answer = answer && yes; }, e);
    if (asks) Trace::get().write(kAds, text + " answer=" + logText(answer));
    return answer;
}

bool InterstitialNetwork::hasCachedInterstitial(std::string_view location) const {
    if (!checkLocation(location, "hasCachedInterstitial")) return false;
    // Looks up without inserting, so asking about a known location that was never cached adds no
    // entry and returns false.
    auto it = locations_.find(location);
    return it != locations_.end() && it->second.cached;
}

void InterstitialNetwork::cacheInterstitial(std::string_view where) {
    // An owned copy is needed because the posted callback runs after the caller's view may have
    // ended.
    const std::string location(where);
    Trace::get().write(kAds, "interstitialnet.cache location=" + traceValue(location));
    if (!checkLocation(location, "cacheInterstitial")) return;
    LocationState& st = locations_[location];
    if (st.caching) {
        logError("InterstitialNetwork.cacheInterstitial: already caching at '", location, "'; request ignored");
        return;
    }
    // No event is sent in this case, so a caller must not wait for didCacheInterstitial.
    if (st.cached) return;  // nothing to fetch
    st.caching = true;
    const LoadBehaviour how = services_.settings().interstitialNet;
    // An error name in the settings that matches no ImpressionError becomes NoFill.
    const ImpressionError err = enumFromName<ImpressionError>(how.error).value_or(ImpressionError::NoFill);
    services_.post(how.latencyFrames, [this, location, fill = how.fill, err] {
        LocationState& s = locations_[location];
        // Both flags are settled before the event goes out, so a listener can retry a failed load
        // at once.
        s.caching = false;
        s.cached = fill;
        NetEvent e{fill ? K::didCacheInterstitial : K::didFailToLoadInterstitial, location, err, 0};
        send(e);
    });
}

void InterstitialNetwork::showInterstitial(std::string_view where) {
    const std::string location(where);
    Trace::get().write(kAds, "interstitialnet.show location=" + traceValue(location));
    if (!checkLocation(location, "showInterstitial")) return;
    const bool cached = locations_[location].cached;
    if (!cached || showing_) {
        logError("InterstitialNetwork.showInterstitial: ",
                 showing_ ? "an interstitial is already on screen" : "nothing cached", " at '", location,
                 "'; reported as a failed load");
        // An interstitial on screen takes precedence over a missing cache: if both hold, the error
        // is AlreadyShowing.
        inject({K::didFailToLoadInterstitial, location,
                showing_ ? ImpressionError::AlreadyShowing : ImpressionError::NotCached, 0});
        return;
    }
    // Set a frame before display runs, so a second show in between is already refused.
    showing_ = true;  // until it is dismissed or the listeners refuse it
    services_.post(1, [this, location] { display(location); });
}

void InterstitialNetwork::display(const std::string& location) {
    if (!send({K::shouldDisplayInterstitial, location})) {
        showing_ = false;  // refused: it stays cached
        return;
    }
    // The cached ad is used up only after the listeners agree, and before didDisplayInterstitial,
    // whose listeners can therefore cache the next one.
    locations_[location].cached = false;
    send({K::didDisplayInterstitial, location});
    OverlayItem item;
    item.kind = "interstitialnet";
    item.title = location;
    item.choices = {"close", "click", "dismiss"};
    const AdAction a = services_.settings().interstitialNetAction;
    item.headlessChoice = a == AdAction::Click ? "click" : a == AdAction::Dismiss ? "dismiss" : "close";
    services_.overlays().open(std::move(item), [this, location](const std::string& c) { endDisplay(location, c); });
}

void InterstitialNetwork::endDisplay(const std::string& location, const std::string& choice) {
    // Cleared before the events, so their listeners may request another show. "close" and "click"
    // each send their own event and then didDismissInterstitial; "dismiss" sends only the latter.
    showing_ = false;
    if (choice == "close") send({K::didCloseInterstitial, location});
    if (choice == "click") send({K::didClickInterstitial, location});
    send({K::didDismissInterstitial, location});
}

void InterstitialNetwork::inject(NetEvent event, int delayFrames) {
    // Only the event is delivered; injecting didCacheInterstitial does not make a location cached,
    // nor does any injected event change showing_.
    services_.post(delayFrames, [this, event] { send(event); });
}

std::optional<std::pair<NetEvent, int>> InterstitialNetwork::parseInjection(const nlohmann::json& j,
                                                                             std::string& error) {
    if (!j.is_object() || !j.contains("event") || !j["event"].is_string()) {
        error = "an injection needs \"event\": an event name";
        return std::nullopt;
    }
    NetEvent e;
    const std::string name = j["event"].get<std::string>();
    const auto kind = enumFromName<NetEventKind>(name);
    if (!kind) {
        error = "unknown event '" + name + "'";
        return std::nullopt;
    }
    e.kind = *kind;
    // Defaults for keys left out. For example, {"event": "didCompleteRewardedVideo", "reward": 5,
    // "delayFrames": 3} gives location "Default", reward 5 and a delay of 3.
    e.location = "Default";
    int delay = 1;
    for (const auto& [key, v] : j.items()) {
        if (key == "event") continue;
        if (key == "location" && v.is_string()) {
            e.location = v.get<std::string>();
        } else if (key == "error" && v.is_string() && enumFromName<ImpressionError>(v.get<std::string>())) {
            e.error = *enumFromName<ImpressionError>(v.get<std::string>());
        } else if (key == "reward" && v.is_number_integer()) {
            e.reward = v.get<int>();
        } else if (key == "delayFrames" && v.is_number_integer() && v.get<long long>() >= 1 &&
                   v.get<long long>() <= 1000000) {
            delay = v.get<int>();
        } else {
            // A known key with a wrong type or value ends here too: "delayFrames": 0 fails its
            // range test and is reported as bad, rather than being raised to 1.
            error = "bad or unknown key '" + key + "' = " + v.dump();
            return std::nullopt;
        }
    }
    return std::pair{e, delay};
}

}  // namespace quorvel
