/*
 * Gives the game's saved values typed accessors over a key-value preference store. Getters read
 * the store when called and setters write to it directly, so there is no copy here to keep in step
 * or to flush. The exceptions to plain reading and writing are the ownership range, the capped
 * counters and the loadout pair.
 */
#include "progress/SavedProgress.h"

#include <limits>
#include <memory>

#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"

namespace quorvel {
namespace {
// These strings are the names under which values are saved. Changing one, even its odd capitals,
// would leave the value saved under the old name unread.
constexpr const char* kLevelSurvival = "LevelSurvival";
constexpr const char* kLevelChallenge = "LevelChallenge";
constexpr const char* kUnlockedSurvival = "UnlockedLevelSurvival";
constexpr const char* kUnlockedChallenge = "UnlockedLevelChallenge";
constexpr const char* kUnlockAddSurvival = "unlockleveladdSurvival";
constexpr const char* kUnlockAddChallenge = "unlockleveladdChallenge";
constexpr const char* kInitMarkerKey = "1";
constexpr const char* kInitMarkerText = "1 0";
// Used in two ways: alone it holds the chosen loadout, and with a number added it holds ownership,
// so "Vehicle" and "Vehicle2" are separate entries.
constexpr const char* kVehicle = "Vehicle";
constexpr const char* kTexture = "texture";
constexpr const char* kTotalEarning = "TotalEarning";
constexpr const char* kWincount = "wincount";
constexpr const char* kTimeover = "timeover";
constexpr const char* kObjectCount = "objectCount";
constexpr const char* kAlreadyRated = "AlreadyRated";
constexpr const char* kShowRateDialog = "ShowRateDialog";

// Counters that only grow stop at the int32 maximum instead of wrapping.
int grown(int value) { return value == std::numeric_limits<int>::max() ? value : value + 1; }

}  // namespace

SavedProgress SavedProgress::of(PrefStoreBase* store) {
    if (store) return SavedProgress(*store);
    // A world run without a store gets one that lives in memory only.
    static PrefStore scratch(":memory:");
    // The scratch store is static, so calls without a store share one set of values until the
    // process ends. The error is logged on each such call, not just the first.
    logError("SavedProgress: no preference store; using a scratch store");
    return SavedProgress(scratch);
}

// Builds the ownership key: loadout 2 gives "Vehicle2". Callers check the range first.
std::string SavedProgress::vehicleKey(int loadout) { return kVehicle + std::to_string(loadout); }

int SavedProgress::levelSurvival() const { return store_.readInt(kLevelSurvival); }
void SavedProgress::setLevelSurvival(int level) { store_.writeInt(kLevelSurvival, level); }
int SavedProgress::levelChallenge() const { return store_.readInt(kLevelChallenge); }
void SavedProgress::setLevelChallenge(int level) { store_.writeInt(kLevelChallenge, level); }

int SavedProgress::unlockedLevelSurvival() const { return store_.readInt(kUnlockedSurvival); }
void SavedProgress::setUnlockedLevelSurvival(int count) { store_.writeInt(kUnlockedSurvival, count); }
int SavedProgress::unlockedLevelChallenge() const { return store_.readInt(kUnlockedChallenge); }
void SavedProgress::setUnlockedLevelChallenge(int count) { store_.writeInt(kUnlockedChallenge, count); }
// The two marks are only ever set to 1 here, and the getters hand back the stored number
// unchanged.
void SavedProgress::markUnlockAddSurvival() { store_.writeInt(kUnlockAddSurvival, 1); }
void SavedProgress::markUnlockAddChallenge() { store_.writeInt(kUnlockAddChallenge, 1); }
int SavedProgress::unlockAddSurvival() const { return store_.readInt(kUnlockAddSurvival); }
int SavedProgress::unlockAddChallenge() const { return store_.readInt(kUnlockAddChallenge); }
void SavedProgress::writeInitMarker() { store_.writeString(kInitMarkerKey, kInitMarkerText); }
std::string SavedProgress::initMarker() const { return store_.readString(kInitMarkerKey); }

int SavedProgress::vehicle() const { return store_.readInt(kVehicle); }
void SavedProgress::setVehicle(int loadout) { store_.writeInt(kVehicle, loadout); }
int SavedProgress::texture() const { return store_.readInt(kTexture); }
void SavedProgress::setTexture(int index) { store_.writeInt(kTexture, index); }
// Loadouts count from 1 and textures from 0, so confirming loadout 3 saves vehicle 3 and texture
// 2. Use this rather than the single setters to keep the pair matched.
void SavedProgress::confirmLoadout(int loadout) {
    setVehicle(loadout);
    setTexture(loadout - 1);
}

int SavedProgress::vehicleOwnership(int loadout) const {
    // Loadouts outside 1..kOwnedLoadouts have no key and report 1, that is owned, without touching
    // the store.
    if (loadout < 1 || loadout > kOwnedLoadouts) return 1;
    return store_.readInt(vehicleKey(loadout));
}
// Any value other than zero counts as owned, not just the 1 that setVehicleOwned writes.
bool SavedProgress::ownsVehicle(int loadout) const { return vehicleOwnership(loadout) != 0; }
void SavedProgress::setVehicleOwned(int loadout) {
    // Refuses the same range that vehicleOwnership never looks up, so no entry is written that
    // could not be read back.
    if (loadout < 1 || loadout > kOwnedLoadouts) {
        logError("SavedProgress.setVehicleOwned: loadout ", loadout, " has no ownership key (1..", kOwnedLoadouts,
                 ")");
        return;
    }
    store_.writeInt(vehicleKey(loadout), 1);
}

int SavedProgress::totalEarning() const { return store_.readInt(kTotalEarning); }
void SavedProgress::setTotalEarning(int coins) { store_.writeInt(kTotalEarning, coins); }

int SavedProgress::wincount() const { return store_.readInt(kWincount); }
// Reads the stored count, raises it by one and writes it back. At 2147483647 the same value is
// written again, which avoids a signed overflow.
void SavedProgress::addWin() { store_.writeInt(kWincount, grown(wincount())); }
int SavedProgress::timeover() const { return store_.readInt(kTimeover); }
void SavedProgress::addTimeover() { store_.writeInt(kTimeover, grown(timeover())); }
int SavedProgress::objectCount() const { return store_.readInt(kObjectCount); }
void SavedProgress::resetObjectCount() { store_.writeInt(kObjectCount, 0); }

int SavedProgress::alreadyRated() const { return store_.readInt(kAlreadyRated); }
void SavedProgress::setAlreadyRated() { store_.writeInt(kAlreadyRated, 1); }
// Passes 1 as the fallback, so the dialog counts as wanted until another value has been saved.
int SavedProgress::showRateDialog() const { return store_.readInt(kShowRateDialog, 1); }
void SavedProgress::setShowRateDialog(int value) { store_.writeInt(kShowRateDialog, value); }

}  // namespace quorvel
