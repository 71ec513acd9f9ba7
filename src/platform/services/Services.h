#pragma once
// The outside world, simulated offline: one world system that owns the ad
// networks, game services, the activity bridge and the URL opener, and the
// queue through which they answer. Answers arrive at step 1 of a later frame,
// never inside the call that asked; they count frames, not game time, so a
// time scale of 0 pauses none of them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/World.h"
#include "platform/services/ServiceSettings.h"

namespace quorvel {

class BannerNetwork;
class VideoNetwork;
class InterstitialNetwork;
class GameServices;
class ActivityBridge;
class UrlOpener;
class OverlayStack;

class Services final : public WorldSystem {
public:
    // The world's services. config/game.json is read from the assets folder
    // once that folder is set (here, or at the latest at the first frame).
    static Services& of(World& world);

    Services();
    ~Services() override;

    ServiceSettings& settings() { return settings_; }
    ServiceConfig& config() { return config_; }
    // Reads a game.json document from a file; false (with an error line) if it
    // cannot be read or parsed.
    bool loadConfig(const std::string& path);

    BannerNetwork& banners() { return *banners_; }
    VideoNetwork& video() { return *video_; }
    InterstitialNetwork& interstitialNet() { return *interstitialNet_; }
    GameServices& gameServices() { return *gameServices_; }
    ActivityBridge& bridge() { return *bridge_; }
    UrlOpener& urls() { return *urls_; }
    // What is on screen over the game (ads, the share chooser, achievements).
    OverlayStack& overlays() { return *overlays_; }

    // In a window, shown ads, the share chooser and the achievements panel wait
    // for the player; headless (the default) they resolve by the settings after
    // `showFrames` frames.
    void setInteractive(bool on) { interactive_ = on; }
    bool interactive() const { return interactive_; }

    // Runs `step` at step 1 of the frame `frames` (at least 1) after the current one.
    void post(int frames, std::function<void()> step);
    // Frame number as the queue counts it (the world's current frame).
    std::int64_t frame() const;
    std::size_t pending() const { return queue_.size(); }

    // Ends the run after this frame; traced.
    void quit(int exitCode = 0);

    void input(World& world) override;

private:
    void loadAssetsConfig();

    World* world_ = nullptr;
    bool configTried_ = false;
    ServiceSettings settings_;
    ServiceConfig config_;
    bool interactive_ = false;
    std::uint64_t seq_ = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::function<void()>> queue_;
    std::unique_ptr<OverlayStack> overlays_;
    std::unique_ptr<BannerNetwork> banners_;
    std::unique_ptr<VideoNetwork> video_;
    std::unique_ptr<InterstitialNetwork> interstitialNet_;
    std::unique_ptr<GameServices> gameServices_;
    std::unique_ptr<ActivityBridge> bridge_;
    std::unique_ptr<UrlOpener> urls_;
};

// "key=value" joined for trace lines; values with blanks or control characters
// are quoted and escaped so a line stays one line; past kOutsideTextLimit characters
// a value is clipped and ends in "...".
std::string traceValue(std::string_view value);

}  // namespace quorvel
