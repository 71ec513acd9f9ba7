// Audio sources through SDL2_mixer on SDL's dummy driver: what plays, overlaps, loops and stops.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/core/SceneObject.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioSource.h"
#include "platform/media/mixer/AudioDevice.h"
#include "platform/media/mixer/MixerSystem.h"
#include "support/TestWorld.h"

namespace quorvel::test {
namespace {

// A mono 16-bit tone of `seconds`.
std::shared_ptr<const AudioClip> toneClip(const TempDir& dir, const std::string& name, float seconds) {
    const int rate = 22050;
    // The product is cut to whole frames: 0.1 s gives 2205 frames, and so 4410 bytes of samples.
    const auto frames = static_cast<std::uint32_t>(static_cast<float>(rate) * seconds);
    const std::string path = dir.file(name + ".wav");
    std::ofstream out(path, std::ios::binary);
    // Both writers put out the host's own byte order, which matches WAV's little-endian fields on
    // a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of fmt chunk and 8 of
    // data header make 36, plus two bytes a frame.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // A square wave, 25 frames high and 25 low: 22050 / 50 = 441 Hz. The cast keeps the bit
    // pattern of -8000.
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>((i % 50) < 25 ? 8000 : -8000));
    // Closed before readWav opens the path, or the last samples could still sit in the stream's
    // buffer.
    out.close();
    auto clip = std::make_shared<AudioClip>();
    std::string error;
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(clip->readWav(path, error)) << error;
    clip->name = name;
    return clip;
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.open()) << "SDL_AUDIODRIVER=dummy expected";
        // The world is handed the unique_ptr; the fixture keeps a borrowed pointer for the voice
        // counts and the shutdown.
        mixer = &world.world().addSystem(std::make_unique<MixerSystem>(device));
        world.world().createObject("Listener")->addComponent<AudioListener>();
    }
    void TearDown() override { mixer->shutdown(); }
    AudioSource* source(const std::string& name) { return world.world().createObject(name)->addComponent<AudioSource>(); }

    TempDir dir;
    // Declared before world: members are destroyed in reverse order, so the world goes before the
    // device its mixer system was built on.
    AudioDevice device;
    TestWorld world;
    MixerSystem* mixer = nullptr;
};

TEST_F(AudioMixerTest, MainClipOneShotsLoopsAndStops) {
    AudioSource* music = source("Music");
    music->setClip(toneClip(dir, "music", 0.1f));
    music->loop = true;
    music->play();
    AudioSource* gun = source("Gun");
    auto shot = toneClip(dir, "shot", 2.f);
    gun->playOneShot(shot);
    gun->playOneShot(shot);  // overlaps the first
    world.step(1);
    EXPECT_EQ(device.playingCount(), 3);
    EXPECT_EQ(mixer->voiceCount(), 3u);

    // The looping music outlives its clip's length; stopping it leaves the one-shots.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // After 250 ms the 0.1 s music would be over without its loop flag, while the 2 s shots are
    // still running.
    world.step(1);
    EXPECT_EQ(device.playingCount(), 3);
    music->stop();
    world.step(1);
    EXPECT_EQ(device.playingCount(), 2);

    // Playing again restarts rather than adding a voice; pause holds it.
    music->play();
    music->play();
    world.step(1);
    EXPECT_EQ(device.playingCount(), 3);
    music->pause();
    world.step(1);
    EXPECT_EQ(device.pausedCount(), 1);
    // A paused voice is still held: two shots and the music make 3.
    EXPECT_EQ(mixer->voiceCount(), 3u);
    music->unPause();
    world.step(1);
    EXPECT_EQ(device.pausedCount(), 0);

    // Destroying the source ends its sounds at the next frame.
    world.world().destroy(&gun->object());
    // Both shots go with their source, which leaves the music: 3 - 2 = 1.
    world.step(2);
    EXPECT_EQ(mixer->voiceCount(), 1u);
}

TEST_F(AudioMixerTest, ANonLoopingClipEndsAndABadFileGivesOneLine) {
    AudioSource* s = source("Beep");
    s->setClip(toneClip(dir, "beep", 0.05f));
    s->play();
    world.step(1);
    EXPECT_EQ(device.playingCount(), 1);
    // Playback runs on real time, not on world steps, so the test waits four times the clip's 50
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    world.step(1);
    EXPECT_EQ(device.playingCount(), 0);

    auto broken = std::make_shared<AudioClip>();
    broken->name = "broken";
    // The fields are filled by hand because readWav is not called; the missing file is met only
    // when the clip is played.
    broken->length = 1;
    broken->path = dir.file("missing.wav");
    for (int i = 0; i < 3; ++i) s->playOneShot(broken);
    world.step(1);
    EXPECT_EQ(world.log().linesStartingWith("error: sound: " + dir.file("missing.wav")).size(), 1u)
        << world.log().joined();
}

TEST(AudioDeviceMissing, GoesOnSilentlyWithOneLine) {
    LogCapture log;
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioDevice device;
    EXPECT_FALSE(device.open());
    EXPECT_EQ(device.play("/whatever.wav", 0, 1), -1);
    device.setMix(0, 1, 0);
    device.stop(0);
    EXPECT_EQ(log.linesStartingWith("warning: sound: no audio device").size(), 1u) << log.joined();
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
}  // namespace quorvel::test
