/*
 * Keeps a list of voices, each tying an AudioSource to the mixer channel it sounds on. The start
 * listener adds a voice when a source starts; render() then walks the list, drops finished voices
 * and passes pause, volume and pan on to the device. A channel of -1 marks a dead voice, which
 * stays in the list until the end of the next render().
 */
#include "platform/media/mixer/MixerSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/media/AudioListener.h"

namespace quorvel {

float panFor(const Vec3& listenerPosition, const Vec3& listenerRight, const Vec3& source) {
    const Vec3 d = source - listenerPosition;
    const float len = glm::length(d);
    const float rightLen = glm::length(listenerRight);
    // A source on top of the listener, or a zero right vector, has no direction and is centred.
    // Otherwise a source 3 to the right and 4 ahead gives 3 / 5 = 0.6.
    if (len < 1e-4f || rightLen < 1e-6f) return 0;
    return std::clamp(glm::dot(d / len, listenerRight / rightLen), -1.f, 1.f);
}

MixerSystem::MixerSystem(AudioDevice& device) : device_(&device) {
    AudioSource::setStartListener([this](AudioSource& s, const std::shared_ptr<const AudioClip>& clip, bool oneShot,
                                         float scale) { started(s, clip, oneShot, scale); });
}

void MixerSystem::shutdown() {
    if (!device_) return;
    // The listener captures this object, so it is cleared first. A second call, as from the
    // destructor, stops at the null device_.
    AudioSource::setStartListener({});
    for (const Voice& v : voices_) device_->stop(v.channel);
    voices_.clear();
    device_ = nullptr;
}

void MixerSystem::started(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, bool oneShot,
                          float scale) {
    if (!clip || !device_) return;
    if (!oneShot)
        for (Voice& v : voices_)
            if (!v.oneShot && v.source.get() == &source) {
                device_->stop(v.channel);  // play again restarts the main clip
                // The device may give this same channel to the new clip; an old voice still
                // holding it would steer or stop the new sound in render().
                v.channel = -1;
            }
    const int loops = !oneShot && source.loop ? -1 : 0;
    const int channel = device_->play(clip->path, loops, source.effectiveVolume() * scale);
    if (channel < 0) return;
    voices_.push_back({Ref<AudioSource>(&source), channel, oneShot, scale, false});
}

void MixerSystem::render(World&) {
    if (!device_) return;
    const AudioListener* listener = AudioListener::active();
    const bool allPaused = listener && listener->paused;
    for (Voice& v : voices_) {
        AudioSource* s = v.source.get();
        // A main clip ends with its source; one-shots play out unless the source is gone.
        const bool gone = !s || s->destroyed() || (!v.oneShot && !s->isPlaying() && !s->isPaused());
        if (gone || v.channel < 0 || !device_->playing(v.channel)) {
            if (v.channel >= 0) device_->stop(v.channel);
            v.channel = -1;
            continue;
        }
        const bool paused = allPaused || s->isPaused();
        if (paused != v.paused) {
            device_->pause(v.channel, paused);
            v.paused = paused;
        }
        float pan = 0;
        if (s->spatial && listener)
            pan = panFor(listener->object().position(), listener->object().right(), s->object().position());
        device_->setMix(v.channel, s->effectiveVolume() * v.volumeScale, pan);
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.channel < 0; }),
                  voices_.end());
}

}  // namespace quorvel
