#pragma once
// Video: the game's side of the video-ad network. Placed in a scene it
// initialises the network when it starts and starts a rewarded ad when its
// object is tapped; each facade also drives a detached one of its own.
#include <string>

#include "platform/core/Component.h"

namespace quorvel {

class Services;

class Video : public Component {
    QUORVEL_COMPONENT(Video, Component)
public:
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    std::string VideoNetGameId;
    bool TestMode = false;

    // Published outcome flags: they only ever go from false to true in a run.
    static inline bool ifVideoDialogue = false;
    static inline bool videoFinished = false;

    // Every object of its scene exists: initialises the network.
    void onStart() override;
    // The player tapped this object's collider.
    void onTap() override;

    void ShowAd();
    void ShowRewardedAd();
    // The network's show result: failed 0, skipped 1, finished 2.
    void HandleShowResult(int result);

    // A detached Video (owned by a facade, on no object) reaches the services of this world.
    void attachToWorld(World& world) { home_ = &world; }

private:
    Services& services() const;
    World* home_ = nullptr;
};

}  // namespace quorvel
