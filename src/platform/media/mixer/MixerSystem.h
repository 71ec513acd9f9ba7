#pragma once
// Plays the world's audio sources on the sound device, in step with their
// state: the main clip (looping ones for ever) restarts on each play and
// stops, pauses and resumes with its source; one-shots overlap on channels of
// their own. Volume comes from the source (with the listener's distance
// attenuation); spatial sources are panned by their side of the listener.
// Pitch is not applied (the mixer has no resampling per channel).
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/mixer/AudioDevice.h"

namespace quorvel {

// -1 .. 1: how far to the listener's right a point lies (0 straight ahead or behind, or on top).
float panFor(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& source);

class MixerSystem final : public WorldSystem {
public:
    // Listens for sound starts while it lives; `device` must outlive it.
    explicit MixerSystem(AudioDevice& device);
    ~MixerSystem() override { shutdown(); }
    // Stops every voice and lets go of the device (before the device goes; the world may outlive it).
    void shutdown();

    // Step 9: brings channels in line with the sources.
    void render(World& world) override;
    std::size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        Ref<AudioSource> source;
        int channel = -1;
        bool oneShot = false;
        float volumeScale = 1;
        bool paused = false;
    };
    void started(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, bool oneShot, float scale);

    AudioDevice* device_;
    std::vector<Voice> voices_;
};

}  // namespace quorvel
