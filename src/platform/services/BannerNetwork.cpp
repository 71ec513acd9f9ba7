/*
 * Plays banners, interstitials and one shared rewarded video without a real ad server, taking each
 * answer from the settings. A load refuses states it can't start from, marks the ad Loading and
 * posts a callback; outcomeOf fixes the result at the call, and answerLoad later stores it and
 * emits the event. Showing a loaded interstitial or rewarded video opens an overlay, whose choice
 * returns through endInterstitial or endRewarded to emit the closing events. Posted callbacks for
 * banners and interstitials keep the handle rather than a pointer and look it up again, because
 * the ad may be destroyed while frames pass.
 */
#include "platform/services/BannerNetwork.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {

constexpr const char* kBanner = "banner";
constexpr const char* kAds = "ads";

std::string id(std::uint32_t n) { return "id=" + std::to_string(n); }

// These strings must equal the choices showInterstitial lists on its overlay, and endInterstitial
// compares against "click".
std::string choiceName(AdAction a) {
    switch (a) {
        case AdAction::Click: return "click";
        case AdAction::Dismiss: return "dismiss";
        // Close leaves the switch for the final return, which also covers a value outside the
        // enum.
        case AdAction::Close: break;
    }
    return "close";
}

// The message is copied from the settings even when fill is true; answerLoad reads it only for a
// failure.
struct LoadOutcome {
    bool fill;
    std::string message;
};

// Decided at the call, from the settings of that moment; an empty id never fills.
LoadOutcome outcomeOf(const LoadBehaviour& how, const std::string& adUnitId) {
    if (adUnitId.empty()) return {false, "Invalid request"};
    return {how.fill, how.error};
}

// Delivers a load's answer: state, trace line, then the loaded or failed event.
template <class Events, class State>
void answerLoad(Events& events, State& state, const LoadOutcome& o, const char* category, const std::string& subject,
                const std::string& what, const std::string& eventName) {
    // The state is stored before the emit, so a listener that reacts to the event by showing the
    // ad, or by loading again after a failure, passes the state checks.
    if (o.fill) {
        state = State::Loaded;
        Trace::get().write(category, subject + "loaded" + what);
        events.loaded.emit(category, eventName + ".loaded");
    } else {
        state = State::Failed;
        Trace::get().write(category, subject + "failedToLoad" + what + " message=" + traceValue(o.message));
        events.failedToLoad.emit(category, eventName + ".failedToLoad", o.message);
    }
}

}  // namespace

ScreenRect bannerRect(BannerSize size, BannerPosition position, int screenW, int screenH) {
    // Standard banners are 320 x 50; a smart banner spans the width with a
    // height that grows with the screen.
    int w = 320, h = 50;
    if (size == BannerSize::SmartBanner) {
        w = screenW;
        // Screens up to 400 high get 32, 401 to 720 get 50, and taller ones get 90.
        h = screenH <= 400 ? 32 : screenH <= 720 ? 50 : 90;
    }
    // Clamping to the screen keeps the offsets below from going negative: on a screen 300 wide, w
    // becomes 300 and both the centred and the right-hand x are 0.
    w = std::min(w, screenW);
    h = std::min(h, screenH);
    ScreenRect r{0, 0, w, h};
    // The rectangle starts at the top left and each case moves only the axes it needs. On 1280 x
    // 720 a standard BottomCenter banner gets x = (1280 - 320) / 2 = 480 and y = 720 - 50 = 670.
    switch (position) {
        case BannerPosition::TopLeft: break;
        case BannerPosition::TopCenter: r.x = (screenW - w) / 2; break;
        case BannerPosition::TopRight: r.x = screenW - w; break;
        case BannerPosition::BottomLeft: r.y = screenH - h; break;
        case BannerPosition::BottomCenter: r.x = (screenW - w) / 2, r.y = screenH - h; break;
        case BannerPosition::BottomRight: r.x = screenW - w, r.y = screenH - h; break;
    }
    return r;
}

// ---- banners ----

BannerNetwork::Banner* BannerNetwork::banner(BannerHandle h, const char* op) {
    // The returned pointer leads into the map; std::map keeps its nodes in place when others are
    // added or removed, so it holds until this banner is erased.
    auto it = banners_.find(h.id);
    if (it != banners_.end()) return &it->second;
    // Id 0 and ids from nextId_ up have not been handed out. With nextId_ at 4, a missing 2 is
    // reported as destroyed and a 7 as not existing.
    logError("BannerNetwork.", op, ": banner ", h.id, h.id < nextId_ && h.id ? " was destroyed" : " does not exist");
    return nullptr;
}

BannerHandle BannerNetwork::createBanner(const std::string& adUnitId, BannerSize size, BannerPosition position) {
    // The counter starts at 1, which leaves 0 as the handle's "no banner" value, and
    // createInterstitial draws from it too.
    const BannerHandle h{nextId_++};
    Trace::get().write(kBanner, "create " + id(h.id) + " unit=" + traceValue(adUnitId) + " size=" + enumName(size) +
                                    " position=" + enumName(position));
    // The banner is still created and gets a valid handle; the failure shows up later, as the
    // failedToLoad event of each load.
    if (adUnitId.empty()) logWarning("BannerNetwork.createBanner: empty ad unit id; its loads will fail");
    Banner b;
    b.adUnitId = adUnitId;
    b.size = size;
    b.position = position;
    banners_.emplace(h.id, std::move(b));
    return h;
}

// The events live inside the banner, so the pointer must not be kept past destroyBanner.
BannerEvents* BannerNetwork::bannerEvents(BannerHandle h) {
    Banner* b = banner(h, "events");
    return b ? &b->events : nullptr;
}

void BannerNetwork::loadBanner(BannerHandle h, const AdRequest&) {
    Banner* b = banner(h, "load");
    if (!b) return;
    Trace::get().write(kBanner, "load " + id(h.id));
    // Only a load in progress blocks another one; a Loaded or Failed banner may load again.
    if (b->state == LoadState::Loading) {
        logError("BannerNetwork.load: banner ", h.id, " is already loading; request ignored");
        return;
    }
    const LoadBehaviour& how = services_.settings().banner;
    // Reloading a loaded banner takes it out of Loaded, so banners() reports it as not visible and
    // clicks are refused until a successful answer arrives.
    b->state = LoadState::Loading;
    // The answer is delivered only if the banner still carries the number of the request that
    // posted it.
    b->loadSeq = ++loadSeq_;
    services_.post(how.latencyFrames, [this, h, seq = b->loadSeq, o = outcomeOf(how, b->adUnitId)] {
        auto it = banners_.find(h.id);
        if (it == banners_.end() || it->second.loadSeq != seq) return;  // destroyed meanwhile
        answerLoad(it->second.events, it->second.state, o, kBanner, "", " " + id(h.id), "banner");
    });
}

void BannerNetwork::showBanner(BannerHandle h) {
    if (Banner* b = banner(h, "show")) {
        // Hiding is independent of loading. A new banner starts unhidden, so it becomes visible
        // once loaded even without this call, and calling this before the load finishes displays
        // nothing yet.
        b->hidden = false;
        Trace::get().write(kBanner, "show " + id(h.id));
    }
}

void BannerNetwork::hideBanner(BannerHandle h) {
    if (Banner* b = banner(h, "hide")) {
        b->hidden = true;
        Trace::get().write(kBanner, "hide " + id(h.id));
    }
}

void BannerNetwork::destroyBanner(BannerHandle h) {
    if (!banner(h, "destroy")) return;
    // Answers and click events still queued for this id find no entry afterwards and end silently.
    banners_.erase(h.id);
    Trace::get().write(kBanner, "destroy " + id(h.id));
}

void BannerNetwork::clickBanner(BannerHandle h) {
    Banner* b = banner(h, "click");
    if (!b) return;
    // The same condition that banners() reports as visible, negated.
    if (b->state != LoadState::Loaded || b->hidden) {
        logError("BannerNetwork.click: banner ", h.id, " is not on screen");
        return;
    }
    Trace::get().write(kBanner, "click " + id(h.id));
    // Looks the banner up anew for each event, because a listener of one event may destroy the
    // banner before the next is due. The lambdas passed as fire capture nothing, which lets them
    // convert to a plain function pointer.
    auto emit = [this, h](void (*fire)(BannerEvents&), const char* what) {
        auto it = banners_.find(h.id);
        if (it == banners_.end()) return;
        Trace::get().write(kBanner, fmt::format("{} id={}", what, h.id));
        fire(it->second.events);
    };
    services_.post(1, [emit] {
        emit([](BannerEvents& e) { e.opening.emit(kBanner, "banner.opening"); }, "opening");
        emit([](BannerEvents& e) { e.leftApplication.emit(kBanner, "banner.leftApplication"); },
             "leftApplication");
    });
    // This delay counts from the click, not from the opening event, and closed is posted whatever
    // the listeners of opening do.
    services_.post(services_.settings().showFrames,
                   [emit] { emit([](BannerEvents& e) { e.closed.emit(kBanner, "banner.closed"); }, "closed"); });
}

std::vector<BannerNetwork::BannerView> BannerNetwork::banners() const {
    std::vector<BannerView> out;
    // The map iterates by ascending id and ids are handed out in rising order, which yields the
    // oldest banner first.
    for (const auto& [n, b] : banners_) {
        const bool loaded = b.state == LoadState::Loaded;
        out.push_back({BannerHandle{n}, b.adUnitId, b.size, b.position, loaded, loaded && !b.hidden});
    }
    return out;
}

// ---- interstitials ----

BannerNetwork::Interstitial* BannerNetwork::interstitial(InterstitialHandle h, const char* op) {
    auto it = interstitials_.find(h.id);
    if (it != interstitials_.end()) return &it->second;
    logError("BannerNetwork.", op, ": interstitial ", h.id,
             h.id < nextId_ && h.id ? " was destroyed" : " does not exist");
    return nullptr;
}

// Logs nothing itself, so isInterstitialLoaded can write its own single error line.
const BannerNetwork::Interstitial* BannerNetwork::interstitial(InterstitialHandle h) const {
    auto it = interstitials_.find(h.id);
    return it == interstitials_.end() ? nullptr : &it->second;
}

InterstitialHandle BannerNetwork::createInterstitial(const std::string& adUnitId) {
    const InterstitialHandle h{nextId_++};
    Trace::get().write(kAds, "interstitial.create " + id(h.id) + " unit=" + traceValue(adUnitId));
    Interstitial ad;
    // An empty unit id passes without a warning here; outcomeOf turns its load into a failure.
    ad.adUnitId = adUnitId;
    interstitials_.emplace(h.id, std::move(ad));
    return h;
}

BannerEvents* BannerNetwork::interstitialEvents(InterstitialHandle h) {
    Interstitial* ad = interstitial(h, "interstitialEvents");
    return ad ? &ad->events : nullptr;
}

void BannerNetwork::loadInterstitial(InterstitialHandle h, const AdRequest&) {
    Interstitial* ad = interstitial(h, "loadInterstitial");
    if (!ad) return;
    Trace::get().write(kAds, "interstitial.load " + id(h.id));
    // Only Idle and Failed get past these two checks, so a failed load can be retried while a
    // shown interstitial is used up. With no second load possible during Loading, the answer needs
    // no sequence number as banners have.
    if (ad->state == LoadState::Loading || ad->state == LoadState::Loaded) {
        logError("BannerNetwork.loadInterstitial: interstitial ", h.id, " is already ",
                 ad->state == LoadState::Loading ? "loading" : "loaded", "; request ignored");
        return;
    }
    if (ad->state == LoadState::Showing || ad->state == LoadState::Shown) {
        logError("BannerNetwork.loadInterstitial: interstitial ", h.id, " was shown; an interstitial shows once");
        return;
    }
    const LoadBehaviour& how = services_.settings().interstitial;
    ad->state = LoadState::Loading;
    services_.post(how.latencyFrames, [this, h, o = outcomeOf(how, ad->adUnitId)] {
        auto it = interstitials_.find(h.id);
        if (it == interstitials_.end()) return;  // destroyed meanwhile
        answerLoad(it->second.events, it->second.state, o, kAds, "interstitial.", " " + id(h.id), "interstitial");
    });
}

bool BannerNetwork::isInterstitialLoaded(InterstitialHandle h) const {
    const Interstitial* ad = interstitial(h);
    if (!ad) {
        logError("BannerNetwork.isInterstitialLoaded: interstitial ", h.id, " does not exist");
        return false;
    }
    return ad->state == LoadState::Loaded;
}

void BannerNetwork::showInterstitial(InterstitialHandle h) {
    Interstitial* ad = interstitial(h, "showInterstitial");
    if (!ad) return;
    Trace::get().write(kAds, "interstitial.show " + id(h.id));
    if (ad->state != LoadState::Loaded) {
        logError("BannerNetwork.showInterstitial: interstitial ", h.id, " is not loaded; nothing shown");
        return;
    }
    // Leaving Loaded at once makes a second show call fail the check above.
    ad->state = LoadState::Showing;
    // The opening event waits for the next frame, although the overlay is opened within this call.
    services_.post(1, [this, h] {
        auto it = interstitials_.find(h.id);
        if (it == interstitials_.end()) return;
        Trace::get().write(kAds, "interstitial.opening " + id(h.id));
        it->second.events.opening.emit(kAds, "interstitial.opening");
    });
    OverlayItem item;
    item.kind = "interstitial";
    item.title = ad->adUnitId;
    item.choices = {"close", "click", "dismiss"};
    item.headlessChoice = choiceName(services_.settings().interstitialAction);
    services_.overlays().open(std::move(item), [this, h](const std::string& c) { endInterstitial(h.id, c); });
}

void BannerNetwork::endInterstitial(std::uint32_t n, const std::string& choice) {
    auto it = interstitials_.find(n);
    if (it == interstitials_.end()) return;
    Interstitial& ad = it->second;
    // Shown is final: both loadInterstitial and showInterstitial refuse it.
    ad.state = LoadState::Shown;
    Trace::get().write(kAds, "interstitial.choice " + id(n) + " choice=" + choice);
    // A click sends leftApplication and then closed; "close" and "dismiss" send closed alone.
    if (choice == "click") {
        Trace::get().write(kAds, "interstitial.leftApplication " + id(n));
        ad.events.leftApplication.emit(kAds, "interstitial.leftApplication");
    }
    // The emit above may have destroyed it.
    it = interstitials_.find(n);
    if (it == interstitials_.end()) return;
    Trace::get().write(kAds, "interstitial.closed " + id(n));
    it->second.events.closed.emit(kAds, "interstitial.closed");
}

void BannerNetwork::destroyInterstitial(InterstitialHandle h) {
    if (!interstitial(h, "destroyInterstitial")) return;
    // If its overlay is still open, the later choice finds no entry in endInterstitial, and no
    // closed event is sent.
    interstitials_.erase(h.id);
    Trace::get().write(kAds, "interstitial.destroy " + id(h.id));
}

// ---- the shared rewarded video ----

void BannerNetwork::loadRewardedVideo(const AdRequest&, const std::string& adUnitId) {
    Trace::get().write(kAds, "rewarded.load unit=" + traceValue(adUnitId));
    if (rewarded_.state == LoadState::Loading || rewarded_.state == LoadState::Showing) {
        logError("BannerNetwork.loadRewardedVideo: the rewarded video is ",
                 rewarded_.state == LoadState::Loading ? "already loading" : "on screen", "; request ignored");
        return;
    }
    if (rewarded_.state == LoadState::Loaded) {
        logError("BannerNetwork.loadRewardedVideo: the rewarded video is already loaded; request ignored");
        return;
    }
    const LoadBehaviour& how = services_.settings().rewarded;
    // Stored only after the checks, so a refused request can't change the unit id that
    // showRewardedVideo uses as the overlay title.
    rewarded_.adUnitId = adUnitId;
    rewarded_.state = LoadState::Loading;
    services_.post(how.latencyFrames, [this, o = outcomeOf(how, adUnitId)] {
        // There is one slot and no handle, so the state itself tells whether an answer is still
        // awaited.
        if (rewarded_.state == LoadState::Loading) answerLoad(rewarded_.events, rewarded_.state, o, kAds, "rewarded.", "", "rewarded");
    });
}

void BannerNetwork::showRewardedVideo() {
    Trace::get().write(kAds, "rewarded.show");
    if (rewarded_.state != LoadState::Loaded) {
        logError("BannerNetwork.showRewardedVideo: the rewarded video is not loaded; nothing shown");
        return;
    }
    // Showing blocks further loads and shows until endRewarded resets the slot.
    rewarded_.state = LoadState::Showing;
    // Opening and started go out in the same frame, in this order.
    services_.post(1, [this] {
        Trace::get().write(kAds, "rewarded.opening");
        rewarded_.events.opening.emit(kAds, "rewarded.opening");
        Trace::get().write(kAds, "rewarded.started");
        rewarded_.events.started.emit(kAds, "rewarded.started");
    });
    OverlayItem item;
    item.kind = "rewarded";
    item.title = rewarded_.adUnitId;
    item.choices = {"finished", "skipped"};
    item.headlessChoice = services_.settings().rewardedResult == VideoResult::Finished ? "finished" : "skipped";
    services_.overlays().open(std::move(item), [this](const std::string& c) { endRewarded(c); });
}

void BannerNetwork::endRewarded(const std::string& choice) {
    // Shown once: it must be loaded again before the next show.
    rewarded_.state = LoadState::Idle;
    Trace::get().write(kAds, "rewarded.choice choice=" + choice);
    // A finished video sends rewarded before closed; a skipped one sends closed alone. The amount
    // and type are read from the settings as the video ends, not as it loads.
    if (choice == "finished") {
        const auto& s = services_.settings();
        Trace::get().write(kAds, "rewarded.rewarded amount=" + logText(s.rewardAmount) + " type=" +
                                     traceValue(s.rewardType));
        rewarded_.events.rewarded.emit(kAds, "rewarded.rewarded", s.rewardAmount, s.rewardType);
    }
    Trace::get().write(kAds, "rewarded.closed");
    rewarded_.events.closed.emit(kAds, "rewarded.closed");
}

}  // namespace quorvel
