/*
 * Checks the saved-progress accessors against a PrefStore created inside each test, so no value
 * carries over between them. Covered are the defaults read from an empty store, the exact key that
 * a setter writes, and increments that start from what the store holds.
 */
#include <gtest/gtest.h>

#include "platform/store/PrefStore.h"
#include "progress/SavedProgress.h"

using namespace quorvel;

TEST(SavedProgress, FreshInstallReadsDefaults) {
    PrefStore s(":memory:");
    SavedProgress p(s);
    EXPECT_EQ(p.levelSurvival(), 0);
    EXPECT_EQ(p.unlockedLevelChallenge(), 0);
    EXPECT_EQ(p.totalEarning(), 0);
    EXPECT_EQ(p.wincount(), 0);
    EXPECT_EQ(p.showRateDialog(), 1);
    EXPECT_FALSE(p.ownsVehicle(2));
    EXPECT_TRUE(p.ownsVehicle(12)) << "loadouts past the eleventh are never locked";
    EXPECT_TRUE(s.all().empty()) << "reads write nothing";
}

TEST(SavedProgress, KeysAreWrittenExactlyAsNamed) {
    PrefStore s(":memory:");
    SavedProgress p(s);
    p.confirmLoadout(3);
    p.setVehicleOwned(5);
    p.setTotalEarning(1000 - 300);
    p.addWin();
    p.addWin();
    p.addTimeover();
    p.resetObjectCount();
    p.writeInitMarker();
    p.setUnlockedLevelSurvival(1);
    p.markUnlockAddChallenge();
    p.setAlreadyRated();
    // Nothing is stored under this key yet, so the getter gives its default 1 and 2 is written.
    p.setShowRateDialog(p.showRateDialog() + 1);
    p.setLevelChallenge(7);
    // The whole store is compared as one string, so a renamed, missing or additional key fails
    // here. Two addWin calls give wincount=2.
    EXPECT_EQ(dumpPrefs(s),
              "1=1 0\nAlreadyRated=1\nLevelChallenge=7\nShowRateDialog=2\nTotalEarning=700\n"
              "UnlockedLevelSurvival=1\nVehicle=3\nVehicle5=1\nobjectCount=0\ntexture=2\ntimeover=1\n"
              "unlockleveladdChallenge=1\nwincount=2\n");
}

TEST(SavedProgress, IncrementsActOnTheStoredValue) {
    PrefStore s(":memory:");
    SavedProgress a(s), b(s);
    a.addWin();
    b.addWin();  // no caching across accessors
    EXPECT_EQ(a.wincount(), 2);
    s.writeString("wincount", "oops");
    EXPECT_EQ(a.wincount(), 0) << "a string under an int key reads as absent";
}
