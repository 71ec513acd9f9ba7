/*
 * Turns the command line into an Options in two passes. CLI11 first fills the plain fields
 * directly. The integer options and the KEY=VALUE pairs land in local strings, which are then
 * checked and copied over by hand. Each way out is a ParseResult that the caller prints and turns
 * into an exit code, as nothing is printed here. After BadArguments the Options may be half filled
 * and must not be used.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {
namespace {

// Whole decimal numbers only: CLI11's own conversions wrap "-1" and take "1e3".
template <class T>
bool parseWhole(const std::string& text, T low, T high, T& out) {
    // 40 characters leave room for leading zeros ("007" gives 7), since the largest 64-bit value
    // needs only 20 digits.
    if (text.empty() || text.size() > 40) return false;
    // This refuses signs, spaces, points and exponents before from_chars sees them; for a signed T
    // it would take "-1" and, for "1e3", stop after the 1.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T comes back as an error in ec, not as a wrapped value. `out` is
    // written only after every test passes, so a failed call leaves it alone.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv, Options& o) {
    CLI::App app{"Quorvel: a scoped shooting game", "quorvel"};
    app.set_version_flag("--version", std::string("quorvel ") + QUORVEL_VERSION);
    // The options keep references to the fields of `o` and to the locals below, so all of them
    // must stay alive until app.parse has run.
    app.add_flag("--headless", o.headless,
                 "no window, no audio device, fixed step; runs until the game quits unless --frames is given");
    app.add_flag("--check", o.check, "validate all assets and exit (0 clean, 1 errors)");
    app.add_option("--scene", o.scene, "start scene");
    // Taken as text so that parseWhole judges exactly what was typed; seed, atFrame and fps work
    // the same way.
    std::string frames;
    auto* framesOpt = app.add_option("--frames", frames, "stop after N frames (headless default: until the game quits)")
                          ->type_name("N");
    app.add_option("--dt", o.dt, "headless frame step in seconds (default 1/60)");
    app.add_option("--input", o.inputFile, "scripted input timeline (JSON)");
    app.add_option("--prefs", o.prefsPath, "preference store file");
    app.add_option("--log", o.logPath, "also write the log to this file, frame-numbered");
    std::vector<std::string> sets;
    app.add_option("--set-pref", sets, "KEY=VALUE stored before the first frame (repeatable)");
    app.add_flag("--dump-prefs", o.dumpPrefs, "print every stored key at exit");
    app.add_flag("--dump-state", o.dumpState, "print the world state as JSON at exit");
    // Another name fails inside app.parse and ends as BadArguments; an absent --bot leaves the
    // string empty, which means no bot.
    app.add_option("--bot", o.bot, "play the level with the built-in bot")
        ->check(CLI::IsMember({"win", "hit-person", "empty-magazine", "wait", "fall"}));
    app.add_option("--trace", o.tracePath, "write service calls and events to this file");
    std::string seed;
    auto* seedOpt = app.add_option("--seed", seed, "seed of every random draw")->type_name("N");
    app.add_option("--screenshot", o.screenshotPath, "(window) save a PNG of frame --at-frame");
    std::string atFrame;
    auto* atOpt = app.add_option("--at-frame", atFrame, "frame of the screenshot")->type_name("N");
    app.add_option("--assets", o.assetsDir, "read assets from this folder");
    std::string fps;
    auto* fpsOpt = app.add_option("--fps", fps, "(window) pace frames at N per second instead of the display's vsync")
                       ->type_name("N");
    app.add_flag("--overlay", o.overlay, "(window) show the developer overlay (F3 toggles it)");

    // Help and version arrive as exceptions derived from ParseError, so their handlers must come
    // first; otherwise --help would be reported as a bad argument.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {ParseResult::Outcome::ExitOk, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {ParseResult::Outcome::ExitOk, std::string("quorvel ") + QUORVEL_VERSION + "\n"};
    } catch (const CLI::ParseError& e) {
        return {ParseResult::Outcome::BadArguments, std::string("error: ") + e.what() + " (see --help)"};
    }
    constexpr std::int64_t kMaxFrames = std::numeric_limits<std::int32_t>::max();
    std::int64_t frameCount = 0;
    // The option object tests true only when it was given. That keeps --frames 0 (run no frame)
    // apart from no --frames, where the empty optional means no limit.
    if (*framesOpt && !parseWhole<std::int64_t>(frames, 0, kMaxFrames, frameCount))
        return {ParseResult::Outcome::BadArguments, "error: --frames must be an integer from 0 to 2147483647"};
    if (*framesOpt) o.frames = frameCount;
    std::uint64_t seedValue = 0;
    if (*seedOpt && !parseWhole<std::uint64_t>(seed, 0, std::numeric_limits<std::uint64_t>::max(), seedValue))
        return {ParseResult::Outcome::BadArguments, "error: --seed must be an integer from 0 to 18446744073709551615"};
    if (*seedOpt) o.seed = seedValue;
    std::int64_t atFrameValue = 0;
    // Counting starts at 1 here, so 0 is refused, unlike for --frames.
    if (*atOpt && !parseWhole<std::int64_t>(atFrame, 1, kMaxFrames, atFrameValue))
        return {ParseResult::Outcome::BadArguments, "error: --at-frame must be an integer from 1 to 2147483647"};
    if (*atOpt) o.atFrame = atFrameValue;
    int fpsValue = 0;
    if (*fpsOpt && !parseWhole<int>(fps, 1, 1000, fpsValue))
        return {ParseResult::Outcome::BadArguments, "error: --fps must be an integer from 1 to 1000"};
    if (*fpsOpt) o.fps = fpsValue;
    // Written as !(dt > 0) so that NaN, for which every comparison is false, is refused along with
    // zero and negative steps.
    if (!(o.dt > 0) || !std::isfinite(o.dt) || o.dt > 1.0)
        return {ParseResult::Outcome::BadArguments, "error: --dt must be a number of seconds in (0, 1]"};
    for (const std::string& kv : sets) {
        // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", "a=" gives an empty
        // value, and "=x" is refused. Repeated keys are kept in order, so the last one is stored
        // last.
        const auto eq = kv.find('=');
        if (eq == std::string::npos || eq == 0)
            return {ParseResult::Outcome::BadArguments, "error: --set-pref expects KEY=VALUE, got '" + kv + "'"};
        o.setPrefs.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    }
    // The reverse is accepted: --at-frame alone has no effect, since the window loop acts on it
    // only when a screenshot path is set.
    if (!o.screenshotPath.empty() && !o.atFrame)
        return {ParseResult::Outcome::BadArguments, "error: --screenshot needs --at-frame N"};
    return {};
}

}  // namespace quorvel
