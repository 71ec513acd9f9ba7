#pragma once
// Runs the world with a fixed step and no window, then does the exit-time dumps.
#include <string>

#include "app/Options.h"

namespace quorvel {

class World;
class PrefStoreBase;

// Stores the --set-pref values (an int when the value parses as one, else a string).
void applySetPrefs(const Options& options, PrefStoreBase& store);

// A headless run without --frames says first how it ends (one warning line).
void announceHowTheRunEnds(const Options& options);

// Steps `world` until --frames is reached or the game quits; returns the exit code.
int runHeadless(const Options& options, World& world);

}  // namespace quorvel
