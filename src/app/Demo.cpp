/*
 * Overrides the caller's scene, bot and headless options, then prepares a world, starts the scene
 * and attaches the bot before running.
 */
#include "app/Demo.h"

#include "app/HeadlessRunner.h"
#include "app/Startup.h"
#include "platform/core/World.h"
#include "platform/store/PrefStore.h"
#include "play/LevelBot.h"
#include "progress/SavedProgress.h"

namespace quorvel {

int playHeadlessDemo(const Options& base) {
    Options demo = base;
    demo.headless = true;
    demo.scene = "GamePlaySurvival";
    demo.bot = "win";
    // A nonzero frame count is kept; zero becomes 7200.
    if (!demo.frames) demo.frames = 60 * 120;  // the bot ends the run when the level ends

    PrefStore prefs(":memory:");
    SavedProgress(prefs).setLevelSurvival(1);
    World world;
    prepareWorld(world, prefs);
    // The bot is attached only after the scene has started.
    if (!startFirstScene(demo, world) || !attachLevelBot(world, demo.bot)) return 1;
    return runHeadless(demo, world);
}

}  // namespace quorvel
