/*
 * Adds a batch of copies each frame and then trims the oldest from the front of a queue, which
 * holds the population steady.
 */
#include "components/CopySpawner.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(CopySpawner)

void CopySpawner::describe(TypeBuilder<CopySpawner>& type) {
    type.field("perFrame", &CopySpawner::perFrame).field("maxAlive", &CopySpawner::maxAlive).field("spread",
                                                                                                   &CopySpawner::spread);
}

void CopySpawner::onFrame() {
    if (!makeCopy) {
        logError("CopySpawner.onFrame: no copy maker set on '", object().name(), "'");
        return;
    }
    for (int i = 0; i < perFrame; ++i) {
        const Vec3 at(Random::range(-spread, spread), 0, Random::range(-spread, spread));
        // A null copy is neither queued nor counted in made.
        if (SceneObject* copy = makeCopy(world(), at)) {
            live_.emplace_back(copy);
            ++made;
        }
    }
    // With 20 per frame and a limit of 200, frame 10 reaches 200 and removes nothing; frame 11
    // reaches 220 and drops back to 200.
    if (live_.size() > static_cast<std::size_t>(maxAlive))
        for (int i = 0; i < perFrame && !live_.empty(); ++i) {
            // An entry whose ref yields null is still popped.
            if (SceneObject* old = live_.front().get()) world().destroy(old);
            live_.pop_front();
        }
}

}  // namespace quorvel::workloads
