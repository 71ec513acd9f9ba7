/*
 * Keeps the playback position of one main clip and any number of overlapping one-shots. Starting a
 * sound writes a trace line and tells startListener_, if set; from then on advance moves the
 * positions with game time and drops what has ended. paused_ freezes the main clip and the
 * one-shots together, and a paused active listener freezes every source. effectiveVolume works out
 * the loudness on request and does not affect the positions.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>

#include "platform/core/ComponentLog.h"
#include "platform/core/Trace.h"
#include "platform/media/AudioListener.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AudioSource)

void AudioSource::describe(TypeBuilder<AudioSource>& type) {
    type.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("spatial", &AudioSource::spatial)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .state("playing", [](const AudioSource& s) { return s.isPlaying(); })
        .state("time", [](const AudioSource& s) { return s.time_; })
        .state("voices", [](const AudioSource& s) { return s.voiceCount(); })
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .op("playOneShot", &AudioSource::playOneShotNamed)
        .check([](const AudioSource& s, CheckContext& ctx) {
            if (s.volume < 0 || s.volume > 1) ctx.error("AudioSource.volume must lie between 0 and 1");
            if (!(s.minDistance > 0) || s.maxDistance < s.minDistance)
                ctx.error("AudioSource needs 0 < minDistance <= maxDistance");
        });
}

void AudioSource::traceStart(const AudioClip& c, const char* how) const {
    Trace::get().write("sound", object().path() + " " + how + " " + c.name);
}

// Swapping the clip ends the main sound without starting the new one; one-shots and the pause
// state are kept.
void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    clip.name = c ? c->name : std::string();
    clip.asset = std::move(c);
    playing_ = false;
    time_ = 0;
}

// Calling this during playback restarts the clip from 0, and it also lifts a pause.
void AudioSource::play() {
    if (!clip) {
        componentError(*this, "play", "no clip to play");
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    traceStart(*clip.get(), "play");
    if (startListener_) startListener_(*this, clip.asset, false, 1);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        componentError(*this, "playOneShot", "no clip to play");
        return;
    }
    traceStart(*oneShot, "oneshot");
    // An empty clip is traced but gets no voice, and startListener_ is not told of it.
    if (oneShot->length <= 0) return;
    // Must come before the push_back below, which moves oneShot away and leaves it null.
    if (startListener_) startListener_(*this, oneShot, true, volumeScale);
    oneShots_.push_back({std::move(oneShot), 0, volumeScale});
}

void AudioSource::playOneShotNamed(std::string clipName) {
    std::string error;
    auto any = Assets::get().load("clip", clipName, error);
    if (!any) {
        componentError(*this, "playOneShot", "clip '", clipName, "': ", error);
        return;
    }
    // The cast has no runtime check; it relies on the "clip" kind being the one registered for
    // AudioClip.
    playOneShot(std::static_pointer_cast<const AudioClip>(any));
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    oneShots_.clear();
}

void AudioSource::pause() { paused_ = true; }

void AudioSource::unPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

// Paused voices still count, so this can be above 0 while isPlaying is false.
std::size_t AudioSource::voiceCount() const { return (playing_ ? 1u : 0u) + oneShots_.size(); }

// Spatial volume falls off as minDistance divided by distance. With minDistance 1, a source 4
// units away plays at a quarter, and beyond maxDistance 500 it stays at 0.002. Without an active
// listener neither master volume nor distance applies.
float AudioSource::effectiveVolume() const {
    if (mute) return 0;
    float v = std::clamp(volume, 0.f, 1.f);
    const AudioListener* listener = AudioListener::active();
    if (listener) v *= std::clamp(listener->volume, 0.f, 1.f);
    if (spatial && listener) {
        const float d = glm::length(object().position() - listener->object().position());
        // Kept above 0, so that a listener at the very position of the source does not lead to 0 /
        // 0.
        const float minD = std::max(minDistance, 1e-3f);
        const float dist = std::clamp(d, minD, std::max(maxDistance, minD));
        v *= minD / dist;
    }
    return v;
}

void AudioSource::advance(float dt) {
    const AudioListener* listener = AudioListener::active();
    if (paused_ || (listener && listener->paused) || dt <= 0) return;
    // A negative pitch counts as 0: the sound stands still instead of running backwards.
    const double step = static_cast<double>(dt) * std::max(pitch, 0.f);
    if (playing_ && clip) {
        time_ += step;
        const double len = clip->length;
        if (time_ >= len) {
            // The overshoot is carried into the next round: a 2 second clip reaching 2.1 continues
            // at about 0.1. A clip of length 0 stops even when looping, since fmod by 0 gives NaN.
            if (loop && len > 0)
                time_ = std::fmod(time_, len);
            else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    for (Voice& v : oneShots_) v.time += step;
    // One-shots ignore loop and end once their own length is reached.
    std::erase_if(oneShots_, [](const Voice& v) { return v.time >= v.clip->length; });
}

}  // namespace quorvel
