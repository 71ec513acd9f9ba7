/*
 * Checks how log calls turn values into text, how outside text is kept to one bounded line, and
 * how Random behaves at its bounds and under a fixed seed. A LogCapture collects the finished
 * lines, so the log tests compare what was really written.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "support/TestWorld.h"

namespace quorvel {
enum class Light { Red, Green };
// Supplies the names the log writes for the enum; it has to be visible before the first log call
// that uses a Light.
template <>
struct EnumTraits<Light> {
    static constexpr std::array entries{std::pair{Light::Red, "Red"}, std::pair{Light::Green, "Green"}};
};
}  // namespace quorvel

using namespace quorvel;

TEST(Log, WritesValuesTheWayTheGameExpects) {
    test::LogCapture log;
    logInfo("Ammo decrease by ", 3);
    logInfo(true);
    // Floats drop a trailing zero fraction, so 2.0f is written as "2" while 0.5f stays "0.5".
    logInfo(false, " ", Light::Green, " ", 0.5f, " ", 2.0f);
    logInfo("  padded  ");
    logError("World.destroy: ", "x");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Ammo decrease by 3", "True", "False Green 0.5 2",
                                                     "  padded  ", "error: World.destroy: x"}));
}

TEST(Random, RangesAndSeeds) {
    // A fixed seed makes the draws repeatable, so the count check below cannot fail by chance on
    // some runs.
    Random::seed(42);
    std::array<int, 3> seen{};
    for (int i = 0; i < 20000; ++i) {
        // The integer range excludes its upper bound, so the result can index the three counters;
        // the float range below may return either end.
        const int n = Random::range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        ++seen[static_cast<std::size_t>(n)];
        const float f = Random::range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // An even spread gives about 6667 per value, so 6000 leaves roughly ten percent of slack.
    for (int c : seen) EXPECT_GT(c, 6000);
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(2.0f, 2.0f), 2.0f);
    const float r = Random::range(3.0f, 1.0f);  // reversed bounds are swapped
    EXPECT_TRUE(r >= 1.0f && r <= 3.0f);
    Random::seed(7);
    const int a = Random::range(0, 1000000);
    Random::seed(7);
    EXPECT_EQ(Random::range(0, 1000000), a);
}

// Outside text inside a line: escaped so it cannot split the line, clipped so it
// cannot make it huge; UTF-8 characters are counted and never cut in half.
TEST(Log, OutsideTextStaysOneBoundedLine) {
    const std::string longUrl = "https://example.org/" + std::string(400, 'a');
    const std::string ascii(300, 'e');
    std::string utf8;
    for (int i = 0; i < 250; ++i) utf8 += "\xc3\xa9";  // é
    struct Case {
        std::string in, out;
    };
    // Clipping works at 200 characters. Exactly 200 pass unchanged, and 250 two-byte characters
    // are cut to 200, which is 400 bytes. The text with a NUL inside needs its explicit length of
    // 19, as a plain C string would end at the NUL.
    const Case cases[] = {
        {"market://details?id=game", "market://details?id=game"},
        {"first\nsecond\r\tthird", "first\\nsecond\\r\\tthird"},
        {std::string("nul\0bell\a esc\x1b del\x7f", 19), "nul\\x00bell\\x07 esc\\x1b del\\x7f"},
        {longUrl, longUrl.substr(0, 200) + "..."},
        {ascii.substr(0, 200), ascii.substr(0, 200)},
        {utf8, utf8.substr(0, 400) + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(outsideText(c.in), c.out);

    test::LogCapture log;
    logError("openURL: refused ", outsideText("https://x/\nerror: forged line"));
    logInfo("raw\nsplit");  // a caller that forgot: still one line
    logInfo(std::string(1 << 20, 'x'));
    // An assert, because the lines are indexed next and a shorter list would be read out of
    // bounds.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0], "error: openURL: refused https://x/\\nerror: forged line");
    EXPECT_EQ(log.lines()[1], "raw\\nsplit");
    // The three dots come on top of the limit, so a clipped line is kLineLimit + 3 characters
    // long.
    EXPECT_EQ(log.lines()[2], std::string(Log::kLineLimit, 'x') + "...");
}
