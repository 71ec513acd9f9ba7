// Counts and sizes a scene can set are bounded: each case is refused by --check and by
// the loader alike, with the file, the object path and the field.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"
#include "scene/FieldProbe.h"

namespace quorvel::test {
namespace {

// Wraps one component's JSON in a scene with a single object A, which is why the expected errors
// of these cases begin with "A: ".
std::string component(const std::string& body) {
    return R"({ "objects": [ { "name": "A", "components": [ )" + body + " ] } ] }";
}

// Builds a JSON array of n copies of each: numbers(3, "1") gives [1,1,1], and n = 0 gives [].
std::string numbers(std::size_t n, const std::string& each) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + each;
    return s + "]";
}

// A WAV header that claims `seconds` of 8 kHz mono 8-bit sound (the data itself is not there).
void writeWavHeader(const std::filesystem::path& file, std::uint32_t seconds) {
    // An output stream does not create missing directories, so the folder is made first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // RIFF numbers are little-endian, so the low byte goes out first whatever the host's order:
    // 8000 (0x1F40) becomes 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v)), out.put(static_cast<char>(v >> 8)); };
    // One byte per sample at 8000 samples a second: 700 s claims 5,600,000 bytes.
    const std::uint32_t bytes = seconds * 8000;
    out << "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the sound.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // In order: chunk size, PCM format, channels, sample rate, bytes per second, bytes per sample
    // frame, bits per sample.
    u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
    out << "data";
    u32(bytes);
}

// Runs every case through checkAssets and through loadNow, and expects the same single line from
// both, so the two cannot drift apart in limit or wording.
TEST(SceneLimits, CheckAndLoaderRefuseWhatIsOverALimit) {
    struct Case {
        const char* what;
        std::string scene;
        std::string error;
    };
    // Several cases sit one past the limit, such as 10001 list entries or 65537 vertices. Mesh
    // vertices have a higher limit of their own than other lists. An object whose name is refused
    // is reported as "Object", since the name cannot serve as its path.
    const std::vector<Case> cases = {
        {"particles", component(R"({ "type": "ParticleSystem", "maxParticles": 200000000 })"),
         "A: ParticleSystem.maxParticles: 200000000 is outside 0..100000"},
        {"negative particles", component(R"({ "type": "ParticleSystem", "maxParticles": -1 })"),
         "A: ParticleSystem.maxParticles: -1 is outside 0..100000"},
        {"emission per second", component(R"({ "type": "ParticleSystem", "emissionRate": 1e12 })"),
         "A: ParticleSystem.emissionRate: 1000000000000 is outside 0..100000"},
        {"a burst", component(R"({ "type": "ParticleSystem", "bursts": [ { "time": 0, "count": 1000000000 } ] })"),
         "A: ParticleSystem.bursts: [0]: burst count 1000000000 is over the limit of 100000"},
        {"text length", component(R"({ "type": "Text", "text": ")" + std::string(20000, 'x') + R"(" })"),
         "A: Text.text: text of 20000 bytes, over the limit of 16384"},
        {"font size", component(R"({ "type": "Text", "fontSize": 100000 })"),
         "A: Text.fontSize: 100000 is outside 1..512"},
        {"any list", component(R"({ "type": "FieldProbe", "list": )" + numbers(10001, "1") + " }"),
         "A: FieldProbe.list: list of 10001 entries, over the limit of 10000"},
        {"mesh vertices", component(R"({ "type": "MeshShape", "vertices": )" + numbers(65537, "[0,0,0]") + " }"),
         "A: MeshShape.vertices: list of 65537 entries, over the limit of 65536"},
        {"audio clip length", component(R"({ "type": "AudioSource", "clip": "clip:Long" })"),
         "A: AudioSource.clip: asset \"clip:Long\": assets/audio/Long.wav: clip of 700 s, over the limit of 600 s"},
        {"object name", R"({ "objects": [ { "name": ")" + std::string(16385, 'n') + R"(" } ] })",
         "Object: name: text of 16385 bytes, over the limit of 16384"},
        {"object id", R"({ "objects": [ { "name": "A", "id": ")" + std::string(16385, 'i') + R"(" } ] })",
         "A: id: text of 16385 bytes, over the limit of 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsFixture assets;
        // Written for every case, though just the audio case refers to it. As the others still
        // expect one error, an over-long clip that no scene names is not reported.
        writeWavHeader(assets.root() / "audio" / "Long.wav", 700);
        assets.scene("L", c.scene);
        const std::string line = "scenes/L.json: " + c.error;
        const CheckReport report = checkAssets();
        EXPECT_EQ(report.errors, std::vector<std::string>{line});
        TestWorld tw;
        EXPECT_FALSE(SceneManager::of(tw.world()).loadNow("L"));
        EXPECT_EQ(SceneManager::of(tw.world()).lastErrors(), std::vector<std::string>{line});
    }
}

// At the limits themselves everything loads.
TEST(SceneLimits, ValuesAtTheLimitsLoad) {
    // The bounds are inclusive: 100000 particles, font size 512, 16384 bytes of text, 10000 list
    // entries and a 600 s clip are all accepted in one scene. Together with the test above this
    // pins the list limit from both sides.
    AssetsFixture assets;
    writeWavHeader(assets.root() / "audio" / "Long.wav", 600);
    assets.scene("L", R"({ "objects": [ { "name": "A", "components": [
        { "type": "ParticleSystem", "maxParticles": 100000, "emissionRate": 100000,
          "bursts": [ { "time": 0, "count": 100000 } ] },
        { "type": "Text", "fontSize": 512, "text": ")" + std::string(16384, 'x') + R"(" },
        { "type": "FieldProbe", "list": )" + numbers(10000, "1") + R"( },
        { "type": "AudioSource", "clip": "clip:Long" } ] } ] })");
    // The check has to agree with the loader here as well, or it would reject scenes that run.
    EXPECT_EQ(checkAssets().errors, std::vector<std::string>{});
    TestWorld tw;
    EXPECT_TRUE(SceneManager::of(tw.world()).loadNow("L")) << tw.log().joined();
}

}  // namespace
}  // namespace quorvel::test
