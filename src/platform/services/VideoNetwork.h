#pragma once
// The video-ad network, offline: initialise with a game id and a test flag;
// placements become ready `video.latencyFrames` after initialisation (and again
// after each show) while their ready setting is on; a show is an overlay whose
// end is reported to the result callback: failed, skipped or finished.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/EnumNames.h"
#include "platform/services/ServiceEvent.h"
#include "platform/services/ServiceSettings.h"

namespace quorvel {

class Services;

template <>
struct EnumTraits<VideoResult> {
    static constexpr std::array entries{std::pair{VideoResult::Failed, "Failed"},
                                        std::pair{VideoResult::Skipped, "Skipped"},
                                        std::pair{VideoResult::Finished, "Finished"}};
};

class VideoNetwork {
public:
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    explicit VideoNetwork(Services& services) : services_(services) {}

    // An empty game id is an error line and leaves the network uninitialised;
    // a second initialisation is ignored with a warning.
    void initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // An unknown placement is an error line and reads as not ready.
    bool isReady() const { return isReady(kDefaultPlacement); }
    bool isReady(std::string_view placement) const;

    using ResultCallback = quorvel::ResultCallback<VideoResult>;
    // Shows the default placement without a result callback.
    void show() { show(kDefaultPlacement, {}); }
    // A show that cannot start (not ready, unknown placement, a video already on
    // screen) is an error line and reports Failed on a later frame.
    void show(std::string_view placement, ResultCallback onResult);
    bool showing() const { return showing_; }

private:
    struct Placement {
        const char* name;
        std::int64_t readyFrame = -1;  // ready from this frame on; -1: not cached
    };
    Placement* find(std::string_view placement);
    const Placement* find(std::string_view placement) const;
    bool readySetting(const Placement& p) const;
    void cache(Placement& p);
    void report(ResultCallback cb, VideoResult result, const std::string& placement);

    Services& services_;
    bool initialized_ = false;
    bool testMode_ = false;
    bool showing_ = false;
    std::string gameId_;
    std::array<Placement, 2> placements_{Placement{kDefaultPlacement}, Placement{kRewardedPlacement}};
};

}  // namespace quorvel
