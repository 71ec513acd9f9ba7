#include "app/HeadlessRunner.h"

#include <charconv>

#include "app/Startup.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStoreBase.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace quorvel {

void applySetPrefs(const Options& options, PrefStoreBase& store) {
    for (const auto& [key, value] : options.setPrefs) {
        int number = 0;
        const char* end = value.data() + value.size();
        auto [ptr, ec] = std::from_chars(value.data(), end, number);
        if (ec == std::errc() && ptr == end && !value.empty())
            store.writeInt(key, number);
        else
            store.writeString(key, value);
    }
    store.commitFrame();
}

void announceHowTheRunEnds(const Options& options) {
    if (!options.headless || options.frames) return;
    if (!options.bot.empty())
        logWarning("no --frames given: this run ends when the bot's level ends or the game quits");
    else
        logWarning("no --frames given: this run ends only when the game quits (the back key on the splash, "
                   "the exit dialog) or on interrupt");
}

int runHeadless(const Options& options, World& world) {
    // Without --frames a headless run lasts until the game quits.
    const std::int64_t limit = options.frames.value_or(-1);
    // A fixed-step run waits for each scene file's parse, so loads take the same frames on any machine.
    SceneManager::of(world).setWaitForParse(true);
    for (std::int64_t n = 0; limit < 0 || n < limit; ++n) {
        world.frame(options.dt);
        quitOnBackAtLaunch(world);
        if (world.quitRequested()) return world.exitCode();
    }
    return 0;
}

}  // namespace quorvel
