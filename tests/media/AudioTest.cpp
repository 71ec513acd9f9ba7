/*
 * Tests sound from the file to the speaker volume. Small WAV files are written byte by byte and
 * read back as clips, directly and through the asset loader. A fixture with one source and a
 * silent one-second clip then steps the world in tenths of a second to check playback time,
 * looping, overlapping voices, traces and errors. Distance fall-off and the project's own sound
 * files are checked last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioSource.h"
#include "support/AssetFolder.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine: 22050 is
// 0x5622 and goes out as 22 56 00 00.
void put32(std::ofstream& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::ofstream& o, std::uint16_t v) {
    o.put(static_cast<char>(v & 0xff));
    o.put(static_cast<char>(v >> 8));
}

// A silent WAV; an extra chunk before the data, as editors write them.
void writeWav(const std::string& path, int rate, int channels, int bits, int frames, int format = 1) {
    std::ofstream o(path, std::ios::binary);
    // Size of the sample data in bytes. For example, 11025 frames of one 16-bit channel give 11025
    // * 1 * 16 / 8 = 22050.
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * bits / 8);
    o.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk with
    // its header, 14 for the LIST chunk with header and padding, 8 for the data header, then the
    // samples. Changing a chunk below means changing this sum.
    put32(o, 4 + 24 + 14 + 8 + data);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, static_cast<std::uint16_t>(format));
    put16(o, static_cast<std::uint16_t>(channels));
    put32(o, static_cast<std::uint32_t>(rate));
    put32(o, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(o, static_cast<std::uint16_t>(channels * bits / 8));
    put16(o, static_cast<std::uint16_t>(bits));
    o.write("LIST", 4);
    // The stored size is the unpadded 5, while six bytes follow. A reader that skips only five
    // would look for the next chunk one byte too early and miss "data".
    put32(o, 5);
    o.write("abcde\0", 6);  // odd size, padded
    o.write("data", 4);
    put32(o, data);
    for (std::uint32_t i = 0; i < data; ++i) o.put(0);
}

// The header values to write and the length expected from them, which is frames / rate: 12000 /
// 48000 = 0.25 s. The row with 0 frames shows that an empty sound is still a valid file of length
// 0.
struct WavCase {
    int rate, channels, bits, frames, format;
    float seconds;
};

class WavLength : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavLength, IsReadFromTheHeader) {
    TempDir dir;
    const auto& c = GetParam();
    writeWav(dir.file("a.wav"), c.rate, c.channels, c.bits, c.frames, c.format);
    AudioClip clip;
    std::string error;
    // Stops here on failure, since the fields checked below would mean nothing without a
    // successful read.
    ASSERT_TRUE(clip.readWav(dir.file("a.wav"), error)) << error;
    EXPECT_NEAR(clip.length, c.seconds, 1e-6);
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, c.rate);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavLength,
                         ::testing::Values(WavCase{22050, 1, 16, 11025, 1, 0.5f}, WavCase{44100, 2, 16, 44100, 1, 1.0f},
                                           WavCase{48000, 2, 32, 12000, 3, 0.25f}, WavCase{8000, 1, 8, 0, 1, 0.f}));

TEST(Wav, BadFilesAreRefusedWithAReason) {
    TempDir dir;
    std::ofstream(dir.file("text.wav")) << "hello, not a sound";
    // A well-formed file whose format code is 2, so it gets past the RIFF check and is refused for
    // its encoding.
    writeWav(dir.file("adpcm.wav"), 22050, 1, 4, 100, 2);
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(clip.readWav(dir.file("text.wav"), error));
    EXPECT_NE(error.find("not a RIFF/WAVE file"), std::string::npos) << error;
    EXPECT_FALSE(clip.readWav(dir.file("adpcm.wav"), error));
    EXPECT_NE(error.find("only PCM"), std::string::npos) << error;
    EXPECT_FALSE(clip.readWav(dir.file("missing.wav"), error));
}

TEST(Wav, LoadsAsAClipAsset) {
    AssetFolder assets;
    std::filesystem::create_directories(assets.path() / "audio");
    // The asset is later asked for as "shot" only; the loader supplies the audio folder and the
    // extension. Its length is 4410 / 22050 = 0.2 s.
    writeWav(assets.file("audio/shot.wav"), 22050, 1, 16, 4410);
    std::string error;
    auto any = Assets::get().load("clip", "shot", error);
    ASSERT_TRUE(any) << error;
    // The loader returns a pointer without the clip type, so the cast relies on "clip" having been
    // the kind requested.
    EXPECT_NEAR(std::static_pointer_cast<const AudioClip>(any)->length, 0.2f, 1e-6);
    EXPECT_FALSE(Assets::get().load("clip", "nothing", error));
    EXPECT_NE(error.find("assets/audio/nothing.wav"), std::string::npos) << error;
}

class Source : public ::testing::Test {
protected:
    void SetUp() override {
        obj = t.create("Gun");
        src = obj->addComponent<AudioSource>();
        // The tests below count on this length of exactly one second for their end and wrap-around
        // times.
        src->setClip(AudioClip::silent("shot", 1.0f));
    }
    TestWorld t;
    SceneObject* obj = nullptr;
    AudioSource* src = nullptr;
};

TEST_F(Source, PlaybackAdvancesWithGameTimeAndEnds) {
    src->play();
    t.step(5, 0.1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->playbackTime(), 0.5, 1e-4);
    // The world goes on stepping at scale 0, but no game time passes, so the position has to stay
    // at 0.5 s.
    t.world().setTimeScale(0);
    t.step(5, 0.1);
    EXPECT_NEAR(src->playbackTime(), 0.5, 1e-4) << "frozen with game time";
    t.world().setTimeScale(1);
    // Six steps bring the total to 1.1 s. Stopping at 1.0 s would leave the result to rounding in
    // the summed steps.
    t.step(6, 0.1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, LoopPitchAndPause) {
    src->loop = true;
    src->pitch = 2;
    src->play();
    t.step(7, 0.1);  // 1.4 s of clip
    EXPECT_TRUE(src->isPlaying());
    // Pitch 2 plays the clip at double speed: 7 * 0.1 * 2 = 1.4 s, which wraps round the
    // one-second clip to 0.4 s.
    EXPECT_NEAR(src->playbackTime(), 0.4, 1e-4);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    t.step(3, 0.1);
    // Pausing reports not playing but keeps the position, which is what lets unPause() carry on
    // from there.
    EXPECT_NEAR(src->playbackTime(), 0.4, 1e-4);
    src->unPause();
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, OneShotsOverlapEachOtherAndTheMainClip) {
    auto shortShot = AudioClip::silent("click", 0.25f);
    src->play();
    src->playOneShot(shortShot);
    t.step(1, 0.1);
    // The same clip starts again 0.1 s after the first shot and gets a voice of its own instead of
    // restarting the first.
    src->playOneShot(shortShot);
    EXPECT_EQ(src->voiceCount(), 3u);
    t.step(2, 0.1);  // the first one-shot ends at 0.25 s
    EXPECT_EQ(src->voiceCount(), 2u);
    // This shot began at 0.1 s and ends at 0.35 s, so at 0.4 s only the main clip is left.
    t.step(1, 0.1);
    EXPECT_EQ(src->voiceCount(), 1u);
    src->stop();
    src->playOneShot(shortShot);
    EXPECT_TRUE(src->isPlaying()) << "a one-shot alone counts as playing";
    t.step(4, 0.1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Source, SoundsStartedAreTraced) {
    Trace::get().startCapture();
    src->play();
    src->playOneShot(AudioClip::silent("click", 0.1f));
    // No step runs during the capture, so both lines must be written by the calls themselves.
    const auto lines = Trace::get().stopCapture();
    EXPECT_EQ(lines, (std::vector<std::string>{"0 sound Gun play shot", "0 sound Gun oneshot click"}));
}

TEST_F(Source, PlayingWithoutAClipIsAnErrorLine) {
    src->setClip(nullptr);
    src->play();
    src->playOneShot(nullptr);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              (std::vector<std::string>{"error: Gun AudioSource.play: no clip to play",
                                        "error: Gun AudioSource.playOneShot: no clip to play"}));
}

TEST_F(Source, DisablingStopsPlayback) {
    src->loop = true;
    src->play();
    src->setEnabled(false);
    EXPECT_FALSE(src->isPlaying());
}

TEST(Spatial, VolumeFallsWithDistanceToTheListener) {
    TestWorld t;
    SceneObject* ear = t.create("Camera");
    ear->addComponent<AudioListener>();
    SceneObject* gun = t.create("Gun");
    auto* src = gun->addComponent<AudioSource>();
    src->volume = 0.8f;
    src->minDistance = 2;
    src->maxDistance = 20;
    struct Row {
        float distance;
        bool spatial;
        float volume;
    };
    // Full volume holds up to minDistance, then falls as minDistance / distance: at 4 it is 0.8 *
    // 2 / 4 = 0.4. Beyond maxDistance it stops falling, so 100 gives the same 0.08 as 20. A source
    // that is not spatial ignores distance.
    for (Row r : {Row{1, true, 0.8f}, Row{4, true, 0.4f}, Row{20, true, 0.08f}, Row{100, true, 0.08f},
                  Row{100, false, 0.8f}}) {
        gun->setPosition({r.distance, 0, 0});
        src->spatial = r.spatial;
        EXPECT_NEAR(src->effectiveVolume(), r.volume, 1e-5) << r.distance;
    }
    src->mute = true;
    EXPECT_EQ(src->effectiveVolume(), 0);
}

}  // namespace

namespace {

// The project's own sounds (tools/make_sounds.py) all read as clips.
TEST(ProjectSounds, EveryWavInTheAssetsLoads) {
    const std::filesystem::path audio = std::filesystem::path(QUORVEL_SOURCE_DIR) / "assets" / "audio";
    // Checked first because the directory iterator throws when the folder does not exist.
    ASSERT_TRUE(std::filesystem::exists(audio));
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(audio)) {
        if (entry.path().extension() != ".wav") continue;
        AudioClip clip;
        std::string error;
        EXPECT_TRUE(clip.readWav(entry.path().string(), error)) << error;
        EXPECT_GT(clip.length, 0) << entry.path();
        ++n;
    }
    // Without this count a folder holding no WAV files would pass.
    EXPECT_GT(n, 0);
}

}  // namespace
