#pragma once
// What `quorvel` plays when no display can be opened: a short headless demo in
// which the bot wins Survival level 1, so the log shows the game working.
#include "app/Options.h"

namespace quorvel {

// Runs on a throwaway in-memory store, so the player's progress is untouched.
// Returns the exit code.
int playHeadlessDemo(const Options& options);

}  // namespace quorvel
