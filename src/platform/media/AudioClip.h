#pragma once
// A sound ("clip:Name", assets/audio/Name.wav): PCM WAV, its format and length.
// Headless only the header is read; the window's mixer plays the file at `path`.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

struct AudioClip {
    static constexpr const char* kAssetKind = "clip";
    // Longer clips, more channels or faster rates are refused (the mixer decodes a clip whole).
    static constexpr float kMaxSeconds = 600;
    static constexpr int kMaxChannels = 8, kMaxSampleRate = 192000;
    std::string name;
    std::string path;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::uint64_t frames = 0;
    float length = 0;  // seconds

    // Reads a RIFF/WAVE header (PCM or IEEE float); false with `error` on anything else.
    bool readWav(const std::string& file, std::string& error);
    static std::shared_ptr<const AudioClip> load(std::string_view name, std::string& error);
    // A clip of a given length with no file (tests, generated sounds).
    static std::shared_ptr<const AudioClip> silent(std::string name, float seconds);
};

}  // namespace quorvel
