#include "play/ListIndex.h"

#include <string>

#include "platform/core/Log.h"

namespace quorvel {

int listIndexFor(int stored, std::size_t count, std::string_view component, std::string_view operation,
                 std::int64_t frame, bool zeroIsFirst) {
    if (stored >= 1 && static_cast<std::size_t>(stored) <= count) return stored - 1;
    if (stored == 0 && zeroIsFirst) return 0;
    // The level controller and the ammo manager read the same stored number
    // while a scene loads: say it once per frame and value.
    static std::string lastWhat;
    static int lastValue = 0;
    static std::int64_t lastFrame = -1;
    const bool loadout = zeroIsFirst;
    const std::string what = loadout ? "loadout" : "level";
    if (what == lastWhat && stored == lastValue && frame == lastFrame) return 0;
    lastWhat = what;
    lastValue = stored;
    lastFrame = frame;
    logError(component, ".", operation, ": ", what, " number ", stored, " is outside 1..", count, "; playing ", what,
             " 1");
    return 0;
}

}  // namespace quorvel
