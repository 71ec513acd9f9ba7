#pragma once
// The banner network, offline: banners at a size and screen position, one-shot
// interstitials and the one shared rewarded video. Loads answer on a later
// frame with loaded or failed-to-load by the settings; a shown interstitial or
// rewarded video is an overlay that ends by the configured choice.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/services/ServiceEvent.h"

namespace quorvel {

class Services;

enum class BannerSize { Banner, SmartBanner };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };

template <>
struct EnumTraits<BannerSize> {
    static constexpr std::array entries{std::pair{BannerSize::Banner, "Banner"},
                                        std::pair{BannerSize::SmartBanner, "SmartBanner"}};
};
template <>
struct EnumTraits<BannerPosition> {
    static constexpr std::array entries{
        std::pair{BannerPosition::TopLeft, "TopLeft"},       std::pair{BannerPosition::TopCenter, "TopCenter"},
        std::pair{BannerPosition::TopRight, "TopRight"},     std::pair{BannerPosition::BottomLeft, "BottomLeft"},
        std::pair{BannerPosition::BottomCenter, "BottomCenter"}, std::pair{BannerPosition::BottomRight, "BottomRight"}};
};

// Handles never repeat: one that names a destroyed banner stays invalid.
struct BannerHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(BannerHandle, BannerHandle) = default;
};
struct InterstitialHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(InterstitialHandle, InterstitialHandle) = default;
};

// A load request. The game builds it empty; no targeting options exist offline.
struct AdRequest {};

// A banner's place on a screen of the given size, in pixels from the top left.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};
ScreenRect bannerRect(BannerSize size, BannerPosition position, int screenW, int screenH);

// Events with the arguments the network delivers.
struct BannerEvents {
    ServiceEvent<> loaded;
    ServiceEvent<std::string> failedToLoad;  // the network's message
    ServiceEvent<> opening;
    ServiceEvent<> closed;
    ServiceEvent<> leftApplication;
};
struct RewardedEvents {
    ServiceEvent<> loaded;
    ServiceEvent<std::string> failedToLoad;
    ServiceEvent<> opening;
    ServiceEvent<> started;
    ServiceEvent<double, std::string> rewarded;  // amount, type
    ServiceEvent<> closed;
    ServiceEvent<> leftApplication;
};

class BannerNetwork {
public:
    enum class LoadState { Idle, Loading, Loaded, Failed, Showing, Shown };

    explicit BannerNetwork(Services& services) : services_(services) {}

    // Banners. Every operation on a destroyed or unknown handle is one error line.
    BannerHandle createBanner(const std::string& adUnitId, BannerSize size, BannerPosition position);
    BannerEvents* bannerEvents(BannerHandle banner);
    void loadBanner(BannerHandle banner, const AdRequest& request);  // also reloads
    void showBanner(BannerHandle banner);
    void hideBanner(BannerHandle banner);
    void destroyBanner(BannerHandle banner);
    // The player tapped a banner (window): opening, leaving the application, closed.
    void clickBanner(BannerHandle banner);
    bool bannerExists(BannerHandle banner) const { return banners_.count(banner.id) != 0; }

    struct BannerView {
        BannerHandle handle;
        std::string adUnitId;
        BannerSize size;
        BannerPosition position;
        bool loaded = false;
        bool visible = false;  // loaded and not hidden: on screen
    };
    // Every live banner, oldest first.
    std::vector<BannerView> banners() const;

    // Interstitials: each one loads and shows once.
    InterstitialHandle createInterstitial(const std::string& adUnitId);
    BannerEvents* interstitialEvents(InterstitialHandle ad);
    void loadInterstitial(InterstitialHandle ad, const AdRequest& request);
    bool isInterstitialLoaded(InterstitialHandle ad) const;
    void showInterstitial(InterstitialHandle ad);
    void destroyInterstitial(InterstitialHandle ad);
    std::size_t interstitialCount() const { return interstitials_.size(); }
    bool interstitialExists(InterstitialHandle ad) const { return interstitials_.count(ad.id) != 0; }

    // The shared rewarded video.
    RewardedEvents& rewardedVideo() { return rewarded_.events; }
    void loadRewardedVideo(const AdRequest& request, const std::string& adUnitId);
    bool isRewardedVideoLoaded() const { return rewarded_.state == LoadState::Loaded; }
    void showRewardedVideo();

private:
    struct Banner {
        std::string adUnitId;
        BannerSize size = BannerSize::Banner;
        BannerPosition position = BannerPosition::BottomCenter;
        LoadState state = LoadState::Idle;
        bool hidden = false;
        std::uint64_t loadSeq = 0;
        BannerEvents events;
    };
    struct Interstitial {
        std::string adUnitId;
        LoadState state = LoadState::Idle;
        BannerEvents events;
    };
    struct Rewarded {
        std::string adUnitId;
        LoadState state = LoadState::Idle;
        RewardedEvents events;
    };
    Banner* banner(BannerHandle h, const char* op);
    Interstitial* interstitial(InterstitialHandle h, const char* op);
    const Interstitial* interstitial(InterstitialHandle h) const;
    void endInterstitial(std::uint32_t id, const std::string& choice);
    void endRewarded(const std::string& choice);

    Services& services_;
    std::map<std::uint32_t, Banner> banners_;
    std::map<std::uint32_t, Interstitial> interstitials_;
    Rewarded rewarded_;
    std::uint32_t nextId_ = 1;
    std::uint64_t loadSeq_ = 0;
};

}  // namespace quorvel
