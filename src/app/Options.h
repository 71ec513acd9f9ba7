#pragma once
// The command line: the contract tools and checks drive the game through.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

struct Options {
    bool headless = false;
    bool check = false;
    std::string scene;
    std::optional<std::int64_t> frames;
    double dt = 1.0 / 60.0;
    std::string inputFile;
    std::string prefsPath;
    std::string logPath;
    std::vector<std::pair<std::string, std::string>> setPrefs;
    bool dumpPrefs = false;
    bool dumpState = false;
    std::string bot;
    std::string tracePath;
    std::optional<std::uint64_t> seed;
    std::string screenshotPath;
    std::optional<std::int64_t> atFrame;
    std::string assetsDir;
    // (window) frames paced at this rate instead of following the display's vsync.
    std::optional<int> fps;
    // (window) the developer overlay shown from the first frame (F3 toggles it).
    bool overlay = false;
};

struct ParseResult {
    enum class Outcome { Run, ExitOk, BadArguments } outcome = Outcome::Run;
    std::string message;  // help/version text, or the one-line error
};

ParseResult parseOptions(int argc, const char* const* argv, Options& out);

}  // namespace quorvel
