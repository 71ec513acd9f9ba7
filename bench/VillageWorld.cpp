/*
 * Sets up assets, preferences and input in the base constructor, so they precede the derived one's
 * scene load.
 */
#include "VillageWorld.h"

#include <cstdlib>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"

namespace quorvel::bench {

HeadlessWorld::HeadlessWorld() {
    Log::get().setStderr(false);
    Assets::get().setRoot(QUORVEL_ASSETS_DIR);
    // Declared before world, prefs is destroyed after it.
    world.setPrefs(&prefs);
    Input::of(world);
}

VillageWorld::VillageWorld() {
    if (!SceneManager::of(world).loadNow("Village")) std::abort();
}

}  // namespace quorvel::bench
