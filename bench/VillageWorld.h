#pragma once
// The Village world the village benchmarks share: a headless world on the game's assets
// (quiet log, preferences in memory, input), and the same with the Village scene loaded.
#include "platform/core/World.h"
#include "platform/store/PrefStore.h"

namespace quorvel::bench {

struct HeadlessWorld {
    PrefStore prefs{":memory:"};
    World world;
    HeadlessWorld();
};

// Aborts when the scene does not load: every figure after that would be of an empty world.
struct VillageWorld : HeadlessWorld {
    VillageWorld();
};

}  // namespace quorvel::bench
