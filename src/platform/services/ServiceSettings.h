#pragma once
// How the offline networks behave: fill, latency, failures and the user's
// choice on a shown ad. Read at the moment of each call, so a test or an input
// script can change them between calls. Also the configuration the game reads
// (ad unit ids, the video game id, store addresses).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorvel {

class World;

// The user's answer to a shown interstitial.
enum class AdAction { Close, Click, Dismiss };
// How a shown video ends; the numbers are the video network's result codes.
enum class VideoResult { Failed = 0, Skipped = 1, Finished = 2 };

struct LoadBehaviour {
    bool fill = true;
    int latencyFrames = 2;   // >= 1: an answer never comes inside the call
    std::string error = "No fill";  // message (or error name) of a failed load
};

struct ServiceSettings {
    LoadBehaviour banner;
    LoadBehaviour interstitial;
    LoadBehaviour rewarded;
    AdAction interstitialAction = AdAction::Close;
    VideoResult rewardedResult = VideoResult::Finished;  // banner network's rewarded video
    double rewardAmount = 10;
    std::string rewardType = "coins";

    bool videoReady = true;          // default placement
    bool videoRewardedReady = true;  // placement "rewardedVideo"
    int videoLatencyFrames = 2;
    VideoResult videoResult = VideoResult::Finished;

    LoadBehaviour interstitialNet{true, 2, "NoFill"};
    AdAction interstitialNetAction = AdAction::Close;

    int showFrames = 30;  // frames a full-screen ad stays up before headless resolves it

    bool signInAccept = true;
    int signInLatencyFrames = 2;

    std::string shareChoice = "Messages";  // a target name, or "cancel"
};

// What the game reads from assets/config/game.json besides the behaviour.
struct ServiceConfig {
    std::string bannerId = "quorvel-banner-test-1";
    std::string interstitialId = "quorvel-interstitial-test-1";
    std::string rewardedId = "quorvel-rewarded-test-1";
    std::string videoGameId = "quorvel-video-test-1";
    bool videoTestMode = true;
    std::string storeScheme = "market";
    std::string gameStorePage = "market://details?id=org.quorvel.game";
    std::string makerStorePage = "market://search?q=pub:org.quorvel";
    std::string siblingStorePage = "market://details?id=org.quorvel.village";
    std::string siblingStorePageTwo = "market://details?id=org.quorvel.orchard";  // the level's second in-house link
    std::vector<std::string> interstitialLocations{"Default", "Main Menu", "GameLoopEnd", "Static"};
    std::vector<std::string> shareTargets{"Messages", "Mail", "Notes"};
    std::string opener = "xdg-open";
};

// Applies one flat "services" object ({"video.ready": false, ...}); every key is
// optional. An unknown key or a value of the wrong kind is one error line and
// is skipped; the rest still applies. Returns false if anything was skipped.
bool applyServiceSettings(World& world, const nlohmann::json& services);

// The whole game.json document: "ads", "store", "share", "interstitialnet" and
// "services" sections. Same error rules; returns false if anything was skipped.
bool applyServiceConfig(World& world, const nlohmann::json& document);

}  // namespace quorvel
