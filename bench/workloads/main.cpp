// The standard workloads, headless: `workloads --workload NAME [--frames 600] [--seed 1]`
// prints one result line; `--all` runs every workload three times, each in its
// own process, and prints the median line of each. See docs/benchmarks.md.
#include <CLI/CLI.hpp>

#include <iostream>
#include <unistd.h>

#include "Runner.h"
#include "Workload.h"

using namespace quorvel::workloads;

namespace {

// Gives runAll the path of the running binary, falling back to argv[0] when the link can't be
// read.
std::string selfPath(const char* argv0) {
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0);
}

}  // namespace

// Exits with 0 on success, 1 when the run reported errors and 2 for a bad command line.
int main(int argc, char** argv) {
    CLI::App app{"Standard engine workloads, headless", "workloads"};
    std::string name;
    RunSettings settings;
    bool all = false;
    bool list = false;
    std::vector<std::string> names;
    // The accepted names come from the workload table, so a new entry there is valid here at once.
    for (const auto& w : allWorkloads()) names.push_back(w.name);
    auto* workloadOpt = app.add_option("--workload", name, "the workload to run")->check(CLI::IsMember(names));
    app.add_option("--frames", settings.frames, "frames of 1/60 s to run")->check(CLI::PositiveNumber);
    app.add_option("--seed", settings.seed, "seed of every random draw");
    auto* allOpt = app.add_flag("--all", all, "run every workload three times, each in its own process; "
                                              "print the median line of each");
    app.add_flag("--list", list, "print the workload names");
    allOpt->excludes(workloadOpt);
    try {
        // CallForHelp derives from ParseError, so its handler has to come first or --help would be
        // reported as an error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "error: " << e.what() << " (see --help)\n";
        return 2;
    }

    // Checked before --all, so giving both only prints the names.
    if (list) {
        for (const auto& n : names) std::cout << n << "\n";
        return 0;
    }
    if (all) return runAll(selfPath(argv[0]), settings, 3);
    if (name.empty()) {
        std::cerr << "error: give --workload NAME or --all (see --help)\n";
        return 2;
    }
    // findWorkload can't return null here: name is not empty, and IsMember limited it to names
    // from the same table.
    const RunResult result = runInProcess(*findWorkload(name), settings);
    std::cout << result.line << std::endl;
    return result.errors ? 1 : 0;
}
