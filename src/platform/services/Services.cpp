/*
 * Ties the simulated services to a world and runs their delayed answers. of() finds or creates the
 * system and tries to load the config; post() queues a step under its due frame, and input() runs
 * the steps that are due. The config is tried once, as soon as the assets root is known, from of()
 * or from input(). traceValue() turns a value into one token for the trace lines.
 */
#include "platform/services/Services.h"

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/ActivityBridge.h"
#include "platform/services/BannerNetwork.h"
#include "platform/services/GameServices.h"
#include "platform/services/InterstitialNetwork.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/UrlOpener.h"
#include "platform/services/VideoNetwork.h"

namespace quorvel {

Services& Services::of(World& world) {
    if (Services* s = world.findSystem<Services>()) return *s;
    Services& s = world.system<Services>();
    s.world_ = &world;
    s.loadAssetsConfig();
    return s;
}

void Services::loadAssetsConfig() {
    // Only once the assets folder is known; the first frame tries again.
    if (configTried_ || Assets::get().root().empty()) return;
    // Set before the file is looked for, so a missing or malformed file is not tried again each
    // frame.
    configTried_ = true;
    std::string error;
    const std::string path = Assets::get().resolvePath("config/game.json", error);
    std::error_code ec;
    // Without the file the defaults stay, and nothing is logged here.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) loadConfig(path);
}

// Settings, config and queue are declared before these members, so they exist when *this is handed
// out; world_ is still null at that point.
Services::Services()
    : overlays_(std::make_unique<OverlayStack>(*this)),
      banners_(std::make_unique<BannerNetwork>(*this)),
      video_(std::make_unique<VideoNetwork>(*this)),
      interstitialNet_(std::make_unique<InterstitialNetwork>(*this)),
      gameServices_(std::make_unique<GameServices>(*this)),
      bridge_(std::make_unique<ActivityBridge>(*this)),
      urls_(std::make_unique<UrlOpener>(*this)) {}

Services::~Services() = default;

bool Services::loadConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        logError("Services.loadConfig: cannot read ", path);
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        logError("Services.loadConfig: ", path, " is not valid JSON");
        return false;
    }
    World* w = world_ ? world_ : World::current();
    if (!w) return false;
    Trace::get().write("services", "config " + traceValue(path));
    return applyServiceConfig(*w, doc);
}

void Services::post(int frames, std::function<void()> step) {
    // Zero or negative counts become 1: post(0) at frame 10 is due at 11. The sequence number
    // keeps steps due in the same frame in posting order.
    const std::int64_t due = frame() + std::max(1, frames);
    queue_.emplace(std::pair{due, seq_++}, std::move(step));
}

std::int64_t Services::frame() const {
    if (world_) return world_->time().frame;
    const World* w = World::current();
    return w ? w->time().frame : 0;
}

void Services::quit(int exitCode) {
    Trace::get().write("quit", "code=" + std::to_string(exitCode));
    if (World* w = world_ ? world_ : World::current()) w->requestQuit(exitCode);
}

void Services::input(World& world) {
    world_ = &world;
    loadAssetsConfig();
    urls_->reap();
    const std::int64_t now = world.time().frame;
    // Steps posted while delivering are due later, so this loop ends.
    while (!queue_.empty() && queue_.begin()->first.first <= now) {
        // Taken out before it runs, so pending() no longer counts it and the step may post freely.
        auto step = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        step();
    }
}

void reportDroppedCallback(std::string_view category, std::string_view what) {
    logWarning(what, ": its listener was destroyed; the callback is dropped");
    Trace::get().write(category, "dropped " + traceValue(what));
}

std::string traceValue(std::string_view whole) {
    // Outside text is clipped as in log lines; the quoting below keeps it one token.
    const std::size_t cut = clipPoint(whole, kOutsideTextLimit);
    const std::string_view value = whole.substr(0, cut);
    const char* more = cut == std::string_view::npos ? "" : "...";
    // Empty and clipped values are always quoted. The loop reads unsigned bytes, so UTF-8 bytes
    // above 0x7f stay plain instead of comparing as negative. Main Menu gets quotes because of its
    // blank; Mail does not.
    bool plain = !value.empty() && !*more;
    for (unsigned char c : value)
        if (c <= ' ' || c == '"' || c == '\\' || c == 0x7f) plain = false;
    if (plain) return std::string(value);
    std::string out = "\"";
    for (unsigned char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < ' ' || c == 0x7f)
                    out += fmt::format("\\x{:02x}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out + more + "\"";
}

}  // namespace quorvel
