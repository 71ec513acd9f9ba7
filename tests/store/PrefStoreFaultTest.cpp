// The store under faults another program or a hand edit can cause: a lock held
// at open and during frames, a write refused inside the file, an empty file,
// out-of-range numbers. Real files and a second SQLite connection throughout.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "RawDb.h"
#include "platform/store/PrefStore.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

int brokenFiles(const TempDir& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        n += e.path().filename().string().find(".broken-") != std::string::npos;
    return n;
}

}  // namespace

TEST(PrefStoreFaults, AFileLockedAtOpenIsLeftInPlaceAndTheRunGoesOnFromMemory) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    RawDb other(path);
    // A rollback-journal file with an exclusive lock: not even reading is possible.
    ASSERT_TRUE(other.exec(std::string(kPrefsTable) + "; INSERT INTO prefs VALUES('TotalEarning', 700, NULL)"));
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE; UPDATE prefs SET ival = 800"));
    {
        LogCapture log;
        PrefStore s(path);
        EXPECT_EQ(s.mode(), PrefStore::Mode::Memory);
        EXPECT_TRUE(s.movedAsideTo().empty());
        ASSERT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find("in use by another program"), std::string::npos) << log.lines()[0];
        s.writeInt("wincount", 1);
        s.commitFrame();
        EXPECT_EQ(s.readInt("wincount"), 1) << "the run goes on with its values in memory";
        EXPECT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();
    }
    EXPECT_EQ(brokenFiles(dir), 0) << "busy is not broken";
    ASSERT_TRUE(other.exec("ROLLBACK"));
    PrefStore again(path);
    EXPECT_EQ(again.mode(), PrefStore::Mode::Disk);
    EXPECT_EQ(again.readInt("TotalEarning"), 700);
    EXPECT_FALSE(again.has("wincount"));
}

// Another program holds the write lock for a while: frames are not stalled, their
// writes wait in memory, and the first commit after the lock goes writes them all.
TEST(PrefStoreFaults, WritesBehindALockStayPendingAndLandTogetherLater) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    LogCapture log;
    PrefStore s(path);
    s.writeInt("TotalEarning", 100);
    s.commitFrame();
    ASSERT_EQ(s.pendingWrites(), 0u);

    RawDb other(path);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    s.writeInt("TotalEarning", 50);  // a purchase: coins taken...
    s.commitFrame();
    s.writeInt("Vehicle2", 1);  // ...and the loadout owned, a frame later
    s.commitFrame();
    s.writeString("1", "1 0");
    s.commitFrame();
    EXPECT_EQ(s.pendingWrites(), 3u);
    EXPECT_EQ(log.linesStartingWith("error: ").size(), 1u) << "one line for the whole run of failures\n"
                                                           << log.joined();
    {
        RawDb reader(path);
        EXPECT_EQ(reader.scalar("SELECT ival FROM prefs WHERE key='TotalEarning'"), "100")
            << "the file still holds the last committed frame";
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM prefs"), "1");
    }
    ASSERT_TRUE(other.exec("ROLLBACK"));
    s.writeInt("wincount", 4);
    s.commitFrame();
    EXPECT_EQ(s.pendingWrites(), 0u);
    EXPECT_EQ(log.linesStartingWith("warning: ").size(), 1u) << log.joined();

    PrefStore again(path);
    EXPECT_EQ(dumpPrefs(again), "1=1 0\nTotalEarning=50\nVehicle2=1\nwincount=4\n");
}

// A write the file refuses (here a trigger another program added) fails the whole
// frame; the statement is reset, so the same writes succeed once the file allows.
TEST(PrefStoreFaults, ARefusedWriteIsRetriedUntilTheFileTakesIt) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    LogCapture log;
    PrefStore s(path);
    s.writeInt("LevelSurvival", 1);
    s.commitFrame();
    RawDb other(path);
    ASSERT_TRUE(other.exec("CREATE TABLE fault(refuse INTEGER); INSERT INTO fault VALUES(1);"
                           "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN (SELECT refuse FROM fault) "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"))
        << other.error();
    for (int frame = 2; frame <= 4; ++frame) {
        s.writeInt("LevelSurvival", frame);
        s.writeInt("frame" + std::to_string(frame), frame);
        s.commitFrame();
    }
    ASSERT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("refused by the test"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(other.scalar("SELECT ival FROM prefs WHERE key='LevelSurvival'"), "1");

    ASSERT_TRUE(other.exec("UPDATE fault SET refuse = 0"));
    s.writeInt("frame5", 5);
    s.commitFrame();
    EXPECT_EQ(s.pendingWrites(), 0u) << log.joined();
    EXPECT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();
    PrefStore again(path);
    EXPECT_EQ(dumpPrefs(again), "LevelSurvival=4\nframe2=2\nframe3=3\nframe4=4\nframe5=5\n");
}

// An empty file (a store created on a full disk) is an empty store, start after start.
TEST(PrefStoreFaults, AnEmptyFileIsAnEmptyStore) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    std::ofstream(path, std::ios::binary).close();
    {
        LogCapture log;
        PrefStore s(path);
        EXPECT_EQ(s.mode(), PrefStore::Mode::Disk);
        EXPECT_TRUE(s.all().empty());
        EXPECT_TRUE(log.lines().empty()) << log.joined();
        s.writeInt("wincount", 2);
    }
    EXPECT_EQ(PrefStore(path).readInt("wincount"), 2);
    EXPECT_EQ(brokenFiles(dir), 0);
}

TEST(PrefStoreFaults, OutOfRangeIntsAreClampedWithALineEach) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    {
        RawDb editor(path);
        ASSERT_TRUE(editor.exec(std::string(kPrefsTable) +
                                "; INSERT INTO prefs VALUES('TotalEarning', 99999999999, NULL), "
                                "('Debt', -99999999999, NULL), ('wincount', 3, NULL), "
                                "('Top', 2147483647, NULL), ('Bottom', -2147483648, NULL)"));
    }
    LogCapture log;
    PrefStore s(path);
    EXPECT_EQ(s.readInt("TotalEarning"), INT_MAX);
    EXPECT_EQ(s.readInt("Debt"), INT_MIN);
    EXPECT_EQ(s.readInt("wincount"), 3);
    EXPECT_EQ(s.readInt("Top"), INT_MAX);
    EXPECT_EQ(s.readInt("Bottom"), INT_MIN);
    const auto errors = log.linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 2u) << log.joined();
    EXPECT_NE(log.joined().find("TotalEarning holds 99999999999, read as 2147483647"), std::string::npos)
        << log.joined();
    EXPECT_TRUE(s.movedAsideTo().empty());
}

// What a broken or unusual file leads to; only bad bytes are moved aside.
TEST(PrefStoreFaults, WhatEachKindOfFileLeadsTo) {
    struct Case {
        const char* what;
        std::string bytes;
        bool movedAside;
    };
    const std::string header = std::string("SQLite format 3") + '\0';
    const Case cases[] = {
        {"text", "this is not a database, just some bytes that a crash left behind............", true},
        {"a database header and nothing after it", header + std::string(84, '\0'), true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("p.sqlite");
        {
            std::ofstream f(path, std::ios::binary);
            f << c.bytes;
        }
        LogCapture log;
        PrefStore s(path);
        EXPECT_EQ(!s.movedAsideTo().empty(), c.movedAside) << log.joined();
        EXPECT_EQ(brokenFiles(dir), c.movedAside ? 1 : 0);
        EXPECT_EQ(s.mode(), PrefStore::Mode::Disk) << log.joined();
        EXPECT_LE(log.linesStartingWith("error: ").size(), 1u) << log.joined();
        s.writeInt("wincount", 1);
        s.commitFrame();
        EXPECT_EQ(PrefStore(path).readInt("wincount"), 1);
    }
}
