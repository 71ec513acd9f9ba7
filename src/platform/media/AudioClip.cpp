/*
 * Loads sounds by reading just enough of a WAV file to know its format and length. load resolves
 * the asset name to a path and lets readWav walk the chunks up to "data", whose declared size
 * gives the frame count; the samples themselves are not read. Limits on channels, rate and length
 * are applied on the way, and a clip that fails them is dropped by load with an error. silent
 * builds a clip directly, with no file behind it.
 */
#include "platform/media/AudioClip.h"

#include <array>
#include <fstream>

#include "platform/core/AssetJson.h"
#include "platform/core/Assets.h"

namespace quorvel {

namespace {
// Assembles a little-endian value byte by byte, whatever the byte order of the machine: 44 AC 00
// 00 in hex gives 0xAC44, which is 44100.
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
}  // namespace

// Format fields are filled in as they are parsed, so after a false return the clip may be partly
// set and should not be used.
bool AudioClip::readWav(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = file + ": cannot be read", false;
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), 12) || std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
        std::string(riff.begin() + 8, riff.end()) != "WAVE")
        return error = file + ": not a RIFF/WAVE file", false;
    bool haveFormat = false;
    int blockAlign = 0;
    // Chunks until "data"; a chunk size beyond the file ends the walk.
    for (int guard = 0; guard < 64; ++guard) {
        std::array<unsigned char, 8> head{};
        if (!in.read(reinterpret_cast<char*>(head.data()), 8)) break;
        const std::string id(head.begin(), head.begin() + 4);
        const std::uint32_t size = u32(head.data() + 4);
        if (id == "fmt ") {
            // The fields read below reach up to byte 16, and the upper bound keeps the read inside
            // the fixed buffer.
            if (size < 16 || size > 1024) return error = file + ": bad format chunk", false;
            std::array<unsigned char, 1024> fmtData{};
            if (!in.read(reinterpret_cast<char*>(fmtData.data()), size)) return error = file + ": truncated", false;
            const int format = u16(fmtData.data());
            channels = u16(fmtData.data() + 2);
            sampleRate = static_cast<int>(u32(fmtData.data() + 4));
            blockAlign = u16(fmtData.data() + 12);
            bitsPerSample = u16(fmtData.data() + 14);
            if ((format != 1 && format != 3 && format != 0xFFFE) || channels <= 0 || sampleRate <= 0 || blockAlign <= 0)
                return error = file + ": only PCM or float WAV is supported", false;
            if (channels > kMaxChannels || sampleRate > kMaxSampleRate)
                return error = file + ": " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                               " Hz, over the limit of " + std::to_string(kMaxChannels) + " channels at " +
                               std::to_string(kMaxSampleRate) + " Hz",
                       false;
            haveFormat = true;
        } else if (id == "data") {
            // The format chunk must come first because blockAlign, the divisor below, is taken
            // from it and was checked there to be above 0.
            if (!haveFormat) return error = file + ": data before format", false;
            // A frame is one sample for every channel. 176400 bytes with a blockAlign of 4 are
            // 44100 frames, or 1 second at 44100 Hz.
            frames = size / static_cast<std::uint32_t>(blockAlign);
            length = static_cast<float>(static_cast<double>(frames) / sampleRate);
            if (length > kMaxSeconds)
                return error = file + ": clip of " + std::to_string(static_cast<long long>(length)) +
                               " s, over the limit of " + std::to_string(static_cast<int>(kMaxSeconds)) + " s",
                       false;
            path = file;
            return true;
        } else {
            // Chunks are padded to an even length that the size does not include, so a chunk of 5
            // bytes is skipped as 6.
            in.seekg(size + (size & 1), std::ios::cur);
        }
        // The format chunk was read rather than skipped, so its padding byte is passed over here.
        if (size & 1 && id == "fmt ") in.seekg(1, std::ios::cur);
    }
    return error = file + ": no data chunk", false;
}

std::shared_ptr<const AudioClip> AudioClip::load(std::string_view name, std::string& error) {
    const std::string rel = "audio/" + std::string(name) + ".wav";
    const std::string path = Assets::get().resolvePath(rel, error);
    if (path.empty()) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    std::string why;
    if (!clip->readWav(path, why)) {
        // readWav starts its messages with the full path; that and the ": " after it are cut off,
        // so the message names the asset path instead.
        error = "assets/" + rel + ": " + (why.rfind(path, 0) == 0 ? why.substr(path.size() + 2) : why);
        return nullptr;
    }
    return clip;
}

// path stays empty. The frame count follows from the fixed rate: 2 seconds give 44100 frames.
std::shared_ptr<const AudioClip> AudioClip::silent(std::string name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = 1;
    clip->sampleRate = 22050;
    clip->bitsPerSample = 16;
    clip->frames = static_cast<std::uint64_t>(seconds * 22050);
    clip->length = seconds;
    return clip;
}

namespace {
const bool registered = registerAssetKind<AudioClip>();
}  // namespace

}  // namespace quorvel
