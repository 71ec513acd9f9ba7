/*
 * Checks the preference store against real files: typed reads and writes, a file that cannot be
 * used, the default location, and what survives a crash. Saved values are checked through a second
 * PrefStore on the same path, so the check sees the file and not the first store's memory. A file
 * with bad bytes is replaced and the store still persists, while a path that cannot be opened
 * leaves it in memory only.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/store/PrefStore.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

TEST(PrefStore, FourOperationsAndDump) {
    TempDir dir;
    {
        PrefStore s(dir.file("p.sqlite"));
        EXPECT_EQ(s.readInt("LevelSurvival"), 0);
        EXPECT_EQ(s.readInt("ShowRateDialog", 1), 1);
        s.writeInt("LevelSurvival", 4);
        s.writeInt("LevelSurvival", 5);  // replaces
        s.writeString("1", "1 0");
        EXPECT_EQ(s.readInt("1"), 0) << "an int read of a string key gives the absent value";
        EXPECT_EQ(s.readInt("1", 9), 9);
        s.commitFrame();
    }
    PrefStore again(dir.file("p.sqlite"));
    EXPECT_EQ(again.readInt("LevelSurvival"), 5);
    EXPECT_EQ(again.readString("1"), "1 0");
    // The int reads of the string key "1" have not changed it, and the two writes of LevelSurvival
    // left one entry.
    EXPECT_EQ(dumpPrefs(again), "1=1 0\nLevelSurvival=5\n");
}

TEST(PrefStore, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    {
        std::ofstream f(path, std::ios::binary);
        f << "this is not a database, just some bytes that a crash left behind............";
    }
    LogCapture log;
    PrefStore s(path);
    ASSERT_FALSE(s.movedAsideTo().empty());
    EXPECT_TRUE(std::filesystem::exists(s.movedAsideTo())) << "the old file is kept";
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.linesStartingWith("error: ").size(), 1u);
    const std::string line = log.linesStartingWith("error: ")[0];
    EXPECT_NE(line.find(path), std::string::npos);
    EXPECT_NE(line.find(s.movedAsideTo()), std::string::npos);
    EXPECT_TRUE(s.persistent());
    s.writeInt("wincount", 1);
    s.commitFrame();
    EXPECT_EQ(PrefStore(path).readInt("wincount"), 1);
}

TEST(PrefStore, UnopenablePathFallsBackToMemory) {
    LogCapture log;
    // /proc takes no new directories, even from root, so the open fails whoever runs the test.
    PrefStore s("/proc/definitely/not/here/p.sqlite");
    EXPECT_FALSE(s.persistent());
    s.writeInt("a", 1);
    EXPECT_EQ(s.readInt("a"), 1);
    EXPECT_EQ(log.linesStartingWith("error: ").size(), 1u);
}

TEST(PrefStore, DefaultLocationFollowsXdg) {
    setenv("XDG_DATA_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(PrefStore::defaultPath(), "/tmp/xdg-here/quorvel/prefs.sqlite");
    // HOME is used only without XDG_DATA_HOME, so that one is removed first.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(PrefStore::defaultPath(), "/home/someone/.local/share/quorvel/prefs.sqlite");
}

// A writer killed with SIGKILL has lost nothing of any frame it finished.
TEST(PrefStore, SurvivesSigkillAfterEveryEndedFrame) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        PrefStore s(path);
        for (int frame = 1;; ++frame) {
            s.writeInt("frame" + std::to_string(frame), frame);
            s.writeInt("last", frame);
            s.commitFrame();
            // Tell the parent this frame ended; then start writing the next one.
            if (write(pipeFd[1], &frame, sizeof frame) != sizeof frame) _exit(1);
            // Written after the report, so the kill can arrive with a frame half done.
            s.writeInt("uncommitted", frame);
        }
    }
    // read returns 0 only when no write end is left open, so without this the drain after the kill
    // would block.
    close(pipeFd[1]);
    int ended = 0, n = 0;
    while (ended < 200 && read(pipeFd[0], &n, sizeof n) == sizeof n) ended = n;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Frames reported after our last read may also have landed; drain them.
    while (read(pipeFd[0], &n, sizeof n) == sizeof n) ended = n;
    close(pipeFd[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(ended, 200);

    PrefStore s(path);
    EXPECT_TRUE(s.movedAsideTo().empty());
    // Not an equality: the child may be killed after a commit but before its report, so 205
    // reported can mean 206 in the file.
    EXPECT_GE(s.readInt("last"), ended);
    for (int f = 1; f <= ended; ++f) ASSERT_EQ(s.readInt("frame" + std::to_string(f)), f) << "frame " << f;
}

TEST(PrefStore, WorldCommitsAtTheEndOfEachFrame) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    TestWorld t(path);
    t.prefs().writeInt("TotalEarning", 500);
    // No commitFrame is called here; the step does the commit.
    t.step();
    // Another connection sees the committed frame.
    PrefStore reader(path);
    EXPECT_EQ(reader.readInt("TotalEarning"), 500);
}
