/*
 * Picks the saved level's rounds and required hits out of two parallel lists each time the
 * component is enabled, and publishes itself through the static instance so that other components
 * can reach the result and the flags. The check makes sure beforehand that the lists pair up and
 * that each level's rounds cover its hits.
 */
#include "play/AmmoManager.h"

#include "platform/core/Format.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/ComponentLog.h"
#include "play/ListIndex.h"
#include "progress/SavedProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AmmoManager)

void AmmoManager::describe(TypeBuilder<AmmoManager>& t) {
    t.field("levelPref", &AmmoManager::levelPref)
        .field("TotalCurrentAmmo", &AmmoManager::TotalCurrentAmmo)
        .field("TotalNoObjectToShoot", &AmmoManager::TotalNoObjectToShoot)
        .field("FinalAmmo", &AmmoManager::FinalAmmo)
        .field("FinalNoObjectToShoots", &AmmoManager::FinalNoObjectToShoots)
        .field("isWin", &AmmoManager::isWin)
        .field("isFail", &AmmoManager::isFail)
        .field("levelFromChallenge", &AmmoManager::levelFromChallenge);
    t.check([](const AmmoManager& a, CheckContext& ctx) {
        if (a.TotalCurrentAmmo.size() != a.TotalNoObjectToShoot.size())
            ctx.error(formatText("AmmoManager.TotalCurrentAmmo has {} entries but TotalNoObjectToShoot has {}",
                                  a.TotalCurrentAmmo.size(), a.TotalNoObjectToShoot.size()));
        if (a.TotalCurrentAmmo.empty()) ctx.error("AmmoManager.TotalCurrentAmmo is empty");
        // Only pairs present in both lists are compared, so unequal lengths, reported above, cause
        // no read past the end.
        const std::size_t n = std::min(a.TotalCurrentAmmo.size(), a.TotalNoObjectToShoot.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (a.TotalNoObjectToShoot[i] < 1)
                ctx.error(formatText("AmmoManager.TotalNoObjectToShoot[{}] must be at least 1, is {}", i,
                                      a.TotalNoObjectToShoot[i]));
            // Counts one round per hit: 5 rounds for 6 hits is an error, 6 for 6 passes.
            if (a.TotalCurrentAmmo[i] < a.TotalNoObjectToShoot[i])
                ctx.error(formatText("level {}: {} rounds cannot reach {} hits", i + 1, a.TotalCurrentAmmo[i],
                                      a.TotalNoObjectToShoot[i]));
        }
    });
}

void AmmoManager::onEnable() {
    instance = this;
    isWin = false;
    SavedProgress progress = SavedProgress::of(world().prefs());
    progress.resetObjectCount();
    levelPref = levelFromChallenge ? progress.levelChallenge() : progress.levelSurvival();
    logInfo("Level Prefrence  in Ammo Manager is ", levelPref);
    // The shorter list bounds the index, so it fits both. Saved levels count from 1, so level 3
    // gives index 2, and a number outside the lists gives 0. Because 0 is no valid index into an
    // empty list, the empty check must come before the reads below.
    const int i = listIndexFor(levelPref, std::min(TotalCurrentAmmo.size(), TotalNoObjectToShoot.size()),
                               "AmmoManager", "OnEnable", time().frame);
    if (TotalCurrentAmmo.empty() || TotalNoObjectToShoot.empty()) {
        componentError(*this, "OnEnable", "the per-level lists are empty");
        return;
    }
    FinalAmmo = TotalCurrentAmmo[static_cast<std::size_t>(i)];
    FinalNoObjectToShoots = TotalNoObjectToShoot[static_cast<std::size_t>(i)];
}

}  // namespace quorvel
