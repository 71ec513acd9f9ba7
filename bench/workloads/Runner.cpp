/*
 * Measures workloads, either one in this process or all of them in child processes. runAll starts
 * this same program again for each run, reads the child's output through a pipe, and uses fieldOf
 * to take the frame time from the result line that runInProcess formats. The text of that line is
 * therefore the contract between parent and child: renaming ms_per_frame or printing a second line
 * makes runs count as failed. The start time travels to the child in an environment variable.
 */
#include "Runner.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "StartClock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/input/Input.h"

extern char** environ;

namespace quorvel::workloads {
namespace {

constexpr double kFrameStep = 1.0 / 60.0;

// Counts the fixed physics steps the frame loop takes, so the line shows them.
class StepCounter : public WorldSystem {
public:
    void physicsStep(World&, double) override { ++steps; }
    long steps = 0;
};

double msBetween(SteadyTime from, SteadyTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs `self` with `args`, its standard output captured; returns the exit status.
int spawnCaptured(const std::string& self, const std::vector<std::string>& args, std::string& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe; both original descriptors
    // are then closed, as the copy is enough.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    // An inherited start time is dropped, so the child sees only the one added below.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind(kSpawnTimeVariable, 0) != 0) env.emplace_back(*e);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Read after the environment is copied, so that work is not counted as the child's startup.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    env.push_back(fmt::format("{}={}", kSpawnTimeVariable,
                              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    // Pointers are taken only after the last push_back, since growing env could move its strings
    // and leave them dangling.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // The path is used as given, with no search of PATH. Failure comes back as the return value.
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never report the end of the output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buf[4096];
    // The pipe is emptied before waiting: a child blocked on a full pipe would never exit.
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunResult runInProcess(const WorkloadEntry& entry, const RunSettings& settings) {
    // An engine error line means the world is not what the workload describes.
    int errors = 0;
    Log::get().setListener([&errors](std::string_view line) {
        if (line.rfind("error: ", 0) == 0) ++errors;
    });
    // Seeded before the workload is made and built, so the draws in both follow from the seed.
    Random::seed(settings.seed);
    // Declared before the world and so destroyed after it: components may hold callbacks that
    // point into the workload.
    auto workload = entry.make();
    World world;
    Input::of(world);  // first, as in the game's own runner
    auto& counter = world.system<StepCounter>();
    workload->build(world);

    const SteadyTime firstFrame = std::chrono::steady_clock::now();
    const double startupMs = msBetween(processStart(), firstFrame);
    for (int i = 0; i < settings.frames; ++i) world.frame(kFrameStep);
    const double frameMs = msBetween(firstFrame, std::chrono::steady_clock::now()) / settings.frames;

    const std::string checks = workload->checks(world);
    // Where the world has bodies: the share of the frame loop spent outside the physics
    // library's own step (our syncing, contacts and callbacks, and everything else in the frame).
    std::string physics;
    // The library time is a total over the run. For 600 frames, 0.3 s is 0.5 ms a frame; if a
    // frame takes 2 ms, outside_step is 0.75. Worlds without bodies get neither field.
    if (const PhysicsWorld* p = world.findSystem<PhysicsWorld>(); p && p->bodyCount() > 0 && frameMs > 0) {
        const double libraryMs = p->stepTimes().librarySeconds * 1000 / settings.frames;
        physics = fmt::format(" step_ms_per_frame={:.5f} outside_step={:.3f}", libraryMs, 1 - libraryMs / frameMs);
    }
    RunResult result;
    result.errors = errors;
    result.line = fmt::format("workload={} frames={} ms_per_frame={:.5f} startup_ms={:.2f}{}{} physics_steps={}{}{}",
                              entry.name, settings.frames, frameMs, startupMs, checks.empty() ? "" : " ", checks,
                              counter.steps, physics, errors ? fmt::format(" errors={}", errors) : "");
    // The listener refers to the local errors and must not outlive this call.
    Log::get().setListener(nullptr);
    return result;
}

double fieldOf(const std::string& line, const std::string& key) {
    const std::string needle = key + "=";
    std::size_t at = 0;
    while ((at = line.find(needle, at)) != std::string::npos) {
        // A key counts only at the start of the line or after a space, so ms_per_frame does not
        // match inside step_ms_per_frame.
        if (at == 0 || line[at - 1] == ' ') {
            const char* begin = line.c_str() + at + needle.size();
            char* end = nullptr;
            const double v = std::strtod(begin, &end);
            return end != begin ? v : -1;
        }
        at += needle.size();
    }
    return -1;
}

int runAll(const std::string& self, const RunSettings& settings, int repeats) {
    int code = 0;
    for (const WorkloadEntry& entry : allWorkloads()) {
        std::vector<std::pair<double, std::string>> runs;
        for (int r = 0; r < repeats; ++r) {
            std::string out;
            const int rc = spawnCaptured(self,
                                         {"--workload", entry.name, "--frames", std::to_string(settings.frames),
                                          "--seed", std::to_string(settings.seed)},
                                         out);
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            const double ms = fieldOf(out, "ms_per_frame");
            // A good run exits with 0 and prints exactly one line with a frame time. Others are
            // reported and left out of the median.
            if (rc != 0 || ms < 0 || out.find('\n') != std::string::npos) {
                std::cerr << fmt::format("error: workload {} run {} failed (exit {}): {}\n", entry.name, r + 1, rc,
                                         out);
                code = 1;
                continue;
            }
            runs.emplace_back(ms, out);
        }
        if (runs.empty()) continue;
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // With an even number of good runs this takes the slower of the middle two: index 2 of 4.
        std::cout << runs[runs.size() / 2].second << std::endl;
    }
    return code;
}

}  // namespace quorvel::workloads
