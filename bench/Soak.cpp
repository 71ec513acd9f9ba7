// A long headless run of the game, menus and levels in a loop, in one process:
// reports how much the resident memory grew after a warm-up and fails on any
// error line the engine or the game logs.
//
//   build/bench/soak [--seconds 3600] [--warmup 300] [--max-growth 5] [--prefs FILE] [--assets DIR]
//                   [--every S]
//
// Prints one line, e.g.
//   soak: seconds=3600 cycles=412 frames=1236000 rss_warm_kb=81234 rss_end_kb=81950 rss_max_kb=82010
//         rss_growth_pct=0.88 heap_warm_kb=6000 heap_end_kb=6010 errors=0
// then the resident memory by kind of mapping and malloc's totals over all arenas,
// at the warm-up and at the end (kilobytes):
//   soak-maps warm: heap=.. arenas=..(n) stacks=..(n) anon=.. file=.. other=.. malloc_arenas=.. ...
//   soak-maps end: ...
// With --every S, a "soak-maps t=<seconds>:" line every S seconds as well, to follow a trend.
// It exits 1 when an error line was logged or the growth passed --max-growth.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ProcessMemory.h"
#include "app/Startup.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStoreBase.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "platform/store/PrefStore.h"
#include "BenchTempPath.h"

using namespace quorvel;

namespace {

struct Settings {
    double seconds = 3600;
    double warmup = -1;  // default: a tenth of the run, at least 10 s
    double maxGrowthPct = 5;
    double every = 0;  // seconds between breakdown lines; 0: warm-up and end only
    std::string prefs;
    std::string assets = QUORVEL_ASSETS_DIR;  // a copy keeps a long run safe from edits to the work tree
};

bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue)
            s.seconds = std::atof(argv[++i]);
        else if (a == "--warmup" && hasValue)
            s.warmup = std::atof(argv[++i]);
        else if (a == "--max-growth" && hasValue)
            s.maxGrowthPct = std::atof(argv[++i]);
        else if (a == "--prefs" && hasValue)
            s.prefs = argv[++i];
        else if (a == "--every" && hasValue)
            s.every = std::atof(argv[++i]);
        else if (a == "--assets" && hasValue)
            s.assets = argv[++i];
        else
            return false;
    }
    if (!(s.seconds > 0)) return false;
    if (s.warmup < 0) s.warmup = std::max(10.0, s.seconds / 10);
    return s.warmup < s.seconds;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Bytes the program holds from malloc's main arena. Blocks malloc maps on their own
// (a vector past 128 KB) are not in it, so it can fall while a list grows: the
// soak-maps lines' malloc_in_use counts every arena and those blocks.
long heapInUseKb() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// Errors are counted through the log's listener; the first few are shown.
struct ErrorWatch {
    int count = 0;
    void operator()(std::string_view line) {
        if (line.rfind("error: ", 0) != 0) return;
        if (++count <= 10) std::cerr << "soak: unexpected line: " << line << "\n";
    }
};

class Run {
public:
    Run(World& world, PrefStoreBase& prefs) : world_(world), prefs_(prefs), input_(Input::of(world)) {}

    bool frames(int n, bool play) {
        for (int i = 0; i < n; ++i) {
            if (play) playerInput();
            world_.frame(1.0 / 60);
            ++frames_;
            if (world_.quitRequested()) {
                std::cerr << "soak: the game asked to quit in " << SceneManager::of(world_).activeScene() << "\n";
                return false;
            }
        }
        return true;
    }

    void press(std::string op, OpArg arg = {}) { input_.feedPress({std::move(op), std::move(arg), {}}); }

    // Looks around and fires in bursts, aiming now and then, as a player would.
    void playerInput() {
        const int f = static_cast<int>(frames_ % 240);
        input_.feedAxis("Mouse X", Random::range(-0.6f, 0.6f));
        input_.feedAxis("Mouse Y", Random::range(-0.3f, 0.3f));
        if (f == 0) input_.feedButton("Fire1", true);
        if (f == 20) input_.feedButton("Fire1", false);
        if (f == 100) input_.feedKey("Mouse1", true);
        if (f == 180) input_.feedKey("Mouse1", false);
    }

    // The game's start: the splash, which leaves the services' objects for every later scene.
    bool launch() { return SceneManager::of(world_).loadNow("Splash") && frames(240, false); }

    bool cycle(int n) {
        SceneManager& scenes = SceneManager::of(world_);
        // The menu: its panels opened and closed through their buttons.
        if (!scenes.loadNow("MainMenu")) return false;
        if (!frames(60, false)) return false;
        for (int mode : {2, 1}) {
            press("Play");
            if (!frames(15, false)) return false;
            press("Mode", mode);
            if (!frames(30, false)) return false;
            press("BackButton");
            if (!frames(15, false)) return false;
        }
        // A level of each grid in turn.
        const int level = 1 + (n / 2) % 20;
        prefs_.writeInt("LevelSurvival", level);
        prefs_.writeInt("LevelChallenge", level);
        if (!scenes.loadNow(n % 2 == 0 ? "GamePlaySurvival" : "GamePlayChallenge")) return false;
        return frames(1500, true);
    }

    std::int64_t frameCount() const { return frames_; }

private:
    World& world_;
    PrefStoreBase& prefs_;
    Input& input_;
    std::int64_t frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::cerr << "usage: soak [--seconds S] [--warmup S (< seconds)] [--max-growth PCT] [--prefs FILE] [--assets DIR] [--every S]\n";
        return 2;
    }
    Log::get().setStderr(false);
    ErrorWatch watch;
    Log::get().setListener([&watch](std::string_view line) { watch(line); });
    Assets::get().setRoot(settings.assets);
    registerTemplateAssets();
    Random::seed(1);

    const auto prefsPath = settings.prefs.empty()
                               ? quorvel::bench::benchTempPath("quorvel-soak").replace_extension(".sqlite").string()
                               : settings.prefs;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefsPath + suffix);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    long warmKb = 0, endKb = 0, maxKb = 0, warmHeapKb = 0, endHeapKb = 0;
    std::string warmMaps, endMaps;
    auto maps = [] { return describe(readResidentByKind()) + " " + describe(readMallocTotals()); };
    double nextReport = settings.every;
    int cycles = 0;
    std::int64_t frames = 0;
    bool ok = true;
    {
        PrefStore prefs(prefsPath);
        prefs.writeInt("UnlockedLevelSurvival", 20);
        prefs.writeInt("UnlockedLevelChallenge", 20);
        // A player who has rated the game: the rate dialog would cover the menu's buttons every fourth opening.
        prefs.writeInt("AlreadyRated", 1);
        World world;
        prepareWorld(world, prefs);
        SceneManager::of(world).setWaitForParse(true);
        Run run(world, prefs);
        ok = run.launch();
        while (ok && elapsed() < settings.seconds) {
            if (!run.cycle(cycles)) {
                ok = false;
                break;
            }
            ++cycles;
            const long kb = residentKb();
            endHeapKb = heapInUseKb();
            if (elapsed() >= settings.warmup) {
                if (warmKb == 0) warmKb = kb, warmHeapKb = endHeapKb, warmMaps = maps();
                maxKb = std::max(maxKb, kb);
            }
            endKb = kb;
            if (settings.every > 0 && elapsed() >= nextReport) {
                std::printf("soak-maps t=%.0f: rss=%ld %s\n", elapsed(), kb, maps().c_str());
                std::fflush(stdout);
                nextReport += settings.every;
            }
        }
        endMaps = maps();
        frames = run.frameCount();
        prefs.commitFrame();
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefsPath + suffix);

    const double growth = warmKb > 0 ? 100.0 * static_cast<double>(endKb - warmKb) / static_cast<double>(warmKb) : 0;
    std::printf("soak: seconds=%.0f cycles=%d frames=%lld rss_warm_kb=%ld rss_end_kb=%ld rss_max_kb=%ld "
                "rss_growth_pct=%.2f heap_warm_kb=%ld heap_end_kb=%ld errors=%d\n",
                elapsed(), cycles, static_cast<long long>(frames), warmKb, endKb, maxKb, growth, warmHeapKb, endHeapKb,
                watch.count);
    std::printf("soak-maps warm: %s\nsoak-maps end: %s\n", warmMaps.c_str(), endMaps.c_str());
    if (warmKb == 0) {
        std::cerr << "soak: the run ended before the warm-up did; nothing measured\n";
        return 1;
    }
    if (!ok || watch.count > 0) return 1;
    if (growth > settings.maxGrowthPct) {
        std::cerr << "soak: resident memory grew " << growth << "% after the warm-up, over " << settings.maxGrowthPct
                  << "%\n";
        return 1;
    }
    return 0;
}
