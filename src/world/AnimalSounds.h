#pragma once
// AnimalSounds: an animal's calls at random intervals, and on demand
// (PlaySound, when the player calls the dog). Elements 1 and 2 of `sounds`
// are the calls.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/media/AudioClip.h"

namespace quorvel {

class AnimalSounds : public Component {
    QUORVEL_COMPONENT(AnimalSounds, Component)
public:
    std::vector<AssetRef<AudioClip>> sounds;
    float timeBetweenSounds = 0;  // seconds until the next call
    float timer = 0;              // seconds since the last call
    float minTime = 0;
    float maxTime = 0;

    void onFrame() override;
    void PlaySound();

private:
    void playElement(int r, std::string_view op);
    bool reported_ = false;
};

}  // namespace quorvel
