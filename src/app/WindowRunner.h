#pragma once
// Runs the world in a desktop window in real time: events into the input
// layer, one frame per displayed picture, the screenshot of --at-frame.
#include "app/Options.h"

namespace quorvel {

class World;

struct WindowRun {
    enum class Status { Ran, NoDisplay, Failed } status = Status::Ran;
    int exitCode = 0;
};

// NoDisplay: nothing was shown and a line says why (the caller falls back to a headless run).
// Failed: one "error: " line was written (no GL 3.3, shaders unusable); exit code 1.
WindowRun runWindow(const Options& options, World& world);

}  // namespace quorvel
