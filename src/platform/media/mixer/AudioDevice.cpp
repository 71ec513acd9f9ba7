/*
 * Drives one stereo output through SDL_mixer. open() starts the audio subsystem and reserves the
 * channels, play() gets its clip from the cache in chunk() and starts it, and setMix(), stop() and
 * pause() then act on the channel number that play() returned. open_ is set last in open(), so
 * after a failed open these calls return early.
 */
#include "platform/media/mixer/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace quorvel {

PanGains panGains(float pan) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
    // Turns pan -1..1 into an angle of 0..90 degrees. Pan 0 gives 45 degrees and 255 on both
    // sides; pan 0.5 gives 67.5 degrees, so left is 138 and right, clipped at full level, stays
    // 255.
    const float angle = (p + 1) * 0.25f * 3.14159265f;
    // At the centre both sides play at full level; SDL_mixer scales each side by gain / 255.
    const float l = std::min(1.f, std::cos(angle) * 1.41421356f), r = std::min(1.f, std::sin(angle) * 1.41421356f);
    return {static_cast<int>(std::lround(l * 255)), static_cast<int>(std::lround(r * 255))};
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    // Channels are halted first so that none still plays from a chunk being freed, and the chunks
    // go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::open(int channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("sound: no audio device (", SDL_GetError(), "); the game goes on silently");
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarning("sound: no audio device (", Mix_GetError(), "); the game goes on silently");
        // Undoes the init above, because the destructor returns early while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    channels_ = Mix_AllocateChannels(std::max(channels, 1));
    open_ = true;
    return true;
}

Mix_Chunk* AudioDevice::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) logError("sound: ", path, ": cannot read the clip (", Mix_GetError(), ")");
    // A failed load is stored too, so a broken clip is tried and reported once.
    chunks_.emplace(path, c);
    return c;
}

int AudioDevice::play(const std::string& path, int loops, float volume) {
    if (!open_ || path.empty()) return -1;
    Mix_Chunk* c = chunk(path);
    if (!c) return -1;
    const int channel = Mix_PlayChannel(-1, c, loops);
    if (channel < 0) return -1;  // every channel busy: this sound is dropped
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    return channel;
}

void AudioDevice::setMix(int channel, float volume, float pan) {
    if (!open_ || channel < 0 || channel >= channels_) return;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    const PanGains g = panGains(pan);
    Mix_SetPanning(channel, static_cast<Uint8>(g.left), static_cast<Uint8>(g.right));
}

void AudioDevice::stop(int channel) {
    if (open_ && channel >= 0 && channel < channels_) Mix_HaltChannel(channel);
}

void AudioDevice::pause(int channel, bool paused) {
    if (!open_ || channel < 0 || channel >= channels_) return;
    if (paused)
        Mix_Pause(channel);
    else
        Mix_Resume(channel);
}

bool AudioDevice::playing(int channel) const {
    return open_ && channel >= 0 && channel < channels_ && Mix_Playing(channel) != 0;
}

int AudioDevice::playingCount() const { return open_ ? Mix_Playing(-1) : 0; }

int AudioDevice::pausedCount() const { return open_ ? Mix_Paused(-1) : 0; }

}  // namespace quorvel
