/*
 * Plays the part of an ad network by counting frames and opening an overlay where a video would
 * run. initialize() and the end of a show schedule a placement through cache(), isReady() compares
 * that frame with the current one, and show() holds the network until the overlay's callback frees
 * it. Both placements share showing_, so while one video is up neither is ready.
 */
#include "platform/services/VideoNetwork.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {
constexpr const char* kAds = "ads";

// An unknown choice counts as Failed. These strings must match those in choiceOf() and in
// item.choices.
VideoResult resultFromChoice(const std::string& c) {
    return c == "finished" ? VideoResult::Finished : c == "skipped" ? VideoResult::Skipped : VideoResult::Failed;
}
const char* choiceOf(VideoResult r) {
    return r == VideoResult::Finished ? "finished" : r == VideoResult::Skipped ? "skipped" : "failed";
}
}  // namespace

void VideoNetwork::initialize(const std::string& gameId, bool testMode) {
    Trace::get().write(kAds, "video.initialize gameId=" + traceValue(gameId) + " testMode=" + logText(testMode));
    if (gameId.empty()) {
        logError("VideoNetwork.initialize: empty game id; not initialised");
        return;
    }
    if (initialized_) {
        if (gameId != gameId_) logWarning("VideoNetwork.initialize: already initialised with ", gameId_, "; ignored");
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    for (auto& p : placements_) cache(p);
}

// The wait is at least one frame: at frame 100 a latency of 30 gives 130, and a latency of 0 gives
// 101.
void VideoNetwork::cache(Placement& p) { p.readyFrame = services_.frame() + std::max(1, services_.settings().videoLatencyFrames); }

VideoNetwork::Placement* VideoNetwork::find(std::string_view placement) {
    for (auto& p : placements_)
        if (placement == p.name) return &p;
    return nullptr;
}

const VideoNetwork::Placement* VideoNetwork::find(std::string_view placement) const {
    for (const auto& p : placements_)
        if (placement == p.name) return &p;
    return nullptr;
}

// Placements are told apart by address, so p must refer into placements_, not to a copy, and the
// default one must stay first.
bool VideoNetwork::readySetting(const Placement& p) const {
    const auto& s = services_.settings();
    return &p == &placements_[0] ? s.videoReady : s.videoRewardedReady;
}

bool VideoNetwork::isReady(std::string_view placement) const {
    const Placement* p = find(placement);
    if (!p) {
        logError("VideoNetwork.isReady: unknown placement '", placement, "'");
        return false;
    }
    // The -1 mark needs its own test, since any frame from 0 on would pass the last comparison.
    return initialized_ && !showing_ && readySetting(*p) && p->readyFrame >= 0 && services_.frame() >= p->readyFrame;
}

void VideoNetwork::report(ResultCallback cb, VideoResult result, const std::string& placement) {
    Trace::get().write(kAds, "video.result placement=" + traceValue(placement) + " result=" + enumName(result));
    cb.deliver(kAds, "video.result", result);
}

void VideoNetwork::show(std::string_view placementName, ResultCallback onResult) {
    const std::string name(placementName);
    Trace::get().write(kAds, "video.show placement=" + traceValue(name));
    Placement* p = find(placementName);
    // showing_ is tested before isReady(), which is false during a show too and would hide the
    // real reason from the log.
    const char* why = !p ? "unknown placement" : showing_ ? "a video is already on screen"
                                           : !isReady(placementName) ? "placement not ready" : nullptr;
    if (why) {
        logError("VideoNetwork.show: ", why, " '", name, "'; reported as failed");
        // Posting keeps the callback from running inside show(). The lambda holds its own name
        // because the caller's view may be gone by then.
        services_.post(1, [this, cb = std::move(onResult), name] { report(cb, VideoResult::Failed, name); });
        return;
    }
    showing_ = true;
    p->readyFrame = -1;
    OverlayItem item;
    item.kind = "video";
    item.title = name;
    item.choices = {"finished", "skipped", "failed"};
    item.headlessChoice = choiceOf(services_.settings().videoResult);
    services_.overlays().open(std::move(item), [this, p, cb = std::move(onResult), name](const std::string& c) {
        // The state is restored before report(), so code run from the callback finds showing_
        // false. p stays valid because placements_ is a fixed array.
        showing_ = false;
        cache(*p);  // the network fetches the next ad by itself
        report(cb, resultFromChoice(c), name);
    });
}

}  // namespace quorvel
