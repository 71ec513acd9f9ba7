#pragma once
// Plays audio clips. Headless, playback is a position that advances with game
// time (times the pitch); clips that do not loop end by themselves. One-shots
// overlap each other and the main clip. Every sound started is a "sound" trace line.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Time.h"
#include "platform/media/AudioClip.h"

namespace quorvel {

class AudioSource : public Component {
    QUORVEL_COMPONENT(AudioSource, Component)
public:
    AssetRef<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = false;      // attenuated by distance to the listener
    bool playOnAwake = false;  // plays when enabled
    bool mute = false;
    float minDistance = 1;     // full volume up to here
    float maxDistance = 500;   // no further fall-off beyond

    // No clip: an error line and nothing plays.
    void play();
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position of the main clip in seconds.
    float playbackTime() const { return static_cast<float>(time_); }
    std::size_t voiceCount() const;
    // What the mixer would use for the main clip: volume, mute, listener and distance.
    float effectiveVolume() const;
    void setClip(std::shared_ptr<const AudioClip> c);

    // Advances playback by `dt` of game time; the frame calls it after onFrame.
    void advance(float dt);

    // Told of every sound started (the window's mixer plays them): the main clip
    // (oneShot false) or a one-shot with its volume scale. One listener; empty to clear.
    using StartListener = std::function<void(AudioSource&, const std::shared_ptr<const AudioClip>&, bool oneShot,
                                             float volumeScale)>;
    static void setStartListener(StartListener listener) { startListener_ = std::move(listener); }

    // A one-shot of the clip asset named `clipName` (clip events, buttons).
    void playOneShotNamed(std::string clipName);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        float volume = 1;
    };
    void onEnable() override {
        if (playOnAwake && clip) play();
    }
    void onDisable() override { stop(); }
    void onAfterFrame() override { advance(time().delta); }
    void traceStart(const AudioClip& c, const char* how) const;

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    std::vector<Voice> oneShots_;
    static inline StartListener startListener_;
};

}  // namespace quorvel
