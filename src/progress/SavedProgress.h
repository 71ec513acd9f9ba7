#pragma once
// Typed access to every saved-progress key. This is the only place the key
// strings appear; increments read the stored value at that moment.
#include <string>

#include "platform/core/PrefStoreBase.h"

namespace quorvel {

class SavedProgress {
public:
    static constexpr int kOwnedLoadouts = 11;  // ownership keys exist for loadouts 1..11

    explicit SavedProgress(PrefStoreBase& store) : store_(store) {}
    // The world's store; error line and a throwaway store when the world has none.
    static SavedProgress of(PrefStoreBase* store);

    int levelSurvival() const;
    void setLevelSurvival(int level);
    int levelChallenge() const;
    void setLevelChallenge(int level);

    int unlockedLevelSurvival() const;
    void setUnlockedLevelSurvival(int count);
    int unlockedLevelChallenge() const;
    void setUnlockedLevelChallenge(int count);
    void markUnlockAddSurvival();   // "unlockleveladdSurvival" = 1
    void markUnlockAddChallenge();  // "unlockleveladdChallenge" = 1
    int unlockAddSurvival() const;
    int unlockAddChallenge() const;
    // The fixed marker "1 0" under key "1".
    void writeInitMarker();
    std::string initMarker() const;

    int vehicle() const;  // chosen loadout, 1-based
    void setVehicle(int loadout);
    int texture() const;  // chosen loadout, 0-based
    void setTexture(int index);
    // Confirms a loadout: "Vehicle" (1-based) first, then "texture" (0-based).
    void confirmLoadout(int loadout);
    // Ownership of loadout n (1..11); loadouts beyond the eleventh are never locked.
    bool ownsVehicle(int loadout) const;
    int vehicleOwnership(int loadout) const;
    void setVehicleOwned(int loadout);

    int totalEarning() const;
    void setTotalEarning(int coins);

    int wincount() const;
    void addWin();
    int timeover() const;
    void addTimeover();
    int objectCount() const;
    void resetObjectCount();

    int alreadyRated() const;
    void setAlreadyRated();
    int showRateDialog() const;  // read with the default 1
    void setShowRateDialog(int value);

    static std::string vehicleKey(int loadout);

private:
    PrefStoreBase& store_;
};

}  // namespace quorvel
