/*
 * Takes the process from its arguments to its exit code. Arguments, assets folder, log and trace
 * are set up first, then the preference store, then a world that lives in an inner block and is
 * run in a window, headless or as the demo. Set-up failures return 2 at once; a scene or bot that
 * cannot start gives 1 but still reaches the dumps at the end.
 */
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/Demo.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/WindowRunner.h"
#include "play/LevelBot.h"
#include "app/Startup.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/ServiceSettings.h"
#include "platform/store/PrefStore.h"

using namespace quorvel;

int main(int argc, char** argv) {
    Options options;
    const ParseResult parsed = parseOptions(argc, argv, options);
    if (parsed.outcome == ParseResult::Outcome::ExitOk) {
        std::cout << parsed.message;
        return 0;
    }
    if (parsed.outcome == ParseResult::Outcome::BadArguments) {
        std::cerr << parsed.message << "\n";
        return 2;
    }
    std::string error;
    if (!useAssetsFolder(options, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    // Needs the assets folder but returns before the log, trace or preference store is opened.
    if (options.check) return runAssetCheck();

    if (!options.logPath.empty() && !Log::get().openFile(options.logPath)) {
        std::cerr << "error: cannot write the log file " << options.logPath << "\n";
        return 2;
    }
    if (!options.tracePath.empty() && !Trace::get().open(options.tracePath)) {
        std::cerr << "error: cannot write the trace file " << options.tracePath << "\n";
        return 2;
    }
    // Seeded before the world exists, so draws made while it is set up follow the seed too.
    if (options.seed) Random::seed(*options.seed);
    announceHowTheRunEnds(options);

    // Declared outside the world's block because the world is given a pointer to it and must be
    // destroyed first.
    PrefStore prefs(options.prefsPath.empty() ? PrefStore::defaultPath() : options.prefsPath);
    applySetPrefs(options, prefs);

    int code = 0;
    {
        World world;
        prepareWorld(world, prefs);
        std::shared_ptr<ScriptedInput> script;
        if (!options.inputFile.empty()) {
            script = attachScriptedInput(options, world, error);
            if (!script) {
                std::cerr << error << "\n";
                return 2;
            }
        }
        // The hook captures the world by reference, so it must not be called once this block ends.
        // It is set before the first scene loads.
        if (script) script->services = [&world](const Json& settings) { applyServiceSettings(world, settings); };
        if (!startFirstScene(options, world)) {
            code = 1;
        } else if (!options.bot.empty() && !attachLevelBot(world, options.bot, options.frames.has_value() && *options.frames > 0)) {
            code = 1;
        } else {
            // Starting from NoDisplay lets a --headless run take the same branch as a window that
            // found no display. Without a display, a run with no --scene plays the demo, and one
            // with a scene runs headless.
            WindowRun run{WindowRun::Status::NoDisplay, 0};
            if (!options.headless) run = runWindow(options, world);
            if (run.status == WindowRun::Status::NoDisplay && !options.headless && options.scene.empty()) {
                // No display and nothing asked for: the demo (the window runner said why).
                code = playHeadlessDemo(options);
            } else if (run.status == WindowRun::Status::NoDisplay) {
                // runHeadless takes an absent count as no limit, so a run that fell back from a
                // window is capped: 600 frames at the default 1/60 s are 10 seconds of game time.
                if (!options.headless && !options.frames) options.frames = 600;
                code = runHeadless(options, world);
            } else {
                code = run.exitCode;
            }
        }
        // A bot that played on to the last frame reports a wrong outcome through the exit code.
        if (code == 0 && !options.bot.empty() && LevelBot::wrongOutcome) code = 1;
        // Pending preference writes are committed before the dumps. The state dump needs the
        // living world, while the preference dump below runs after the world is gone.
        prefs.commitFrame();
        if (options.dumpState) printState(world);
    }
    if (options.dumpPrefs) std::cout << dumpPrefs(prefs);
    Log::get().closeFile();
    Trace::get().close();
    return code;
}
