#pragma once
// The sound card through SDL2_mixer: WAV files decoded once, played on mixer
// channels with a volume and a left/right balance. Without a device every call
// does nothing (the game goes on silently).
#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace quorvel {

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False with one warning line when there is no sound device.
    bool open(int channels = 32);
    bool isOpen() const { return open_; }

    // Starts `path` (loops: 0 once, -1 for ever); the channel, or -1 (no device, unreadable
    // file after one error line, or every channel busy).
    int play(const std::string& path, int loops, float volume);
    // volume 0..1; pan -1 (left) .. 1 (right), equal power.
    void setMix(int channel, float volume, float pan);
    void stop(int channel);
    void pause(int channel, bool paused);
    bool playing(int channel) const;
    int playingCount() const;  // paused channels count as playing
    int pausedCount() const;

private:
    Mix_Chunk* chunk(const std::string& path);
    std::map<std::string, Mix_Chunk*> chunks_;  // null: failed once
    bool open_ = false;
    int channels_ = 0;
};

// Equal-power left and right gains (0..255) for a pan of -1 .. 1.
struct PanGains {
    int left, right;
};
PanGains panGains(float pan);

}  // namespace quorvel
