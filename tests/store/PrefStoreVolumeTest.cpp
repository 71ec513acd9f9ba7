// The store on volumes that refuse writes: a folder the player may not write,
// a volume that fills up, and the write-ahead file's bound. Each test says why
// when the machine cannot set its case up (not root, no mount allowed).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/store/PrefStore.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kReadOnlyStoreVar = "QUORVEL_TEST_READONLY_STORE";

std::string contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

int brokenFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find(".broken-") != std::string::npos;
    return n;
}

struct ChildRun {
    int status = -1;
    std::string output;
};

// This test program again, as user nobody, running only `filter` with `var`=`value`.
ChildRun rerunAsNobody(const std::string& filter, const char* var, const std::string& value) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string gtestFilter = "--gtest_filter=" + filter;
    int fds[2];
    ChildRun run;
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        setenv(var, value.c_str(), 1);
        execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", self.c_str(),
               gtestFilter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

// What a player without write access sees: the saved values, one line, nothing written.
void expectReadOnlyStore(const std::string& path) {
    LogCapture log;
    {
        PrefStore s(path);
        EXPECT_EQ(s.mode(), PrefStore::Mode::ReadOnly) << log.joined();
        EXPECT_EQ(s.readInt("TotalEarning"), 700);
        EXPECT_EQ(s.readString("1"), "1 0");
        EXPECT_EQ(s.readInt("wincount"), 9) << "the values of the write-ahead file too";
        s.writeInt("TotalEarning", 650);
        s.commitFrame();
        EXPECT_EQ(s.readInt("TotalEarning"), 650) << "the run goes on with its changes in memory";
    }
    ASSERT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();
    EXPECT_NE(log.lines()[0].find("will not be saved"), std::string::npos) << log.lines()[0];
}

}  // namespace

// Run by AFolderThePlayerMayNotWriteKeepsItsValues as another user; skipped on its own.
TEST(PrefStoreVolumes, ReadOnlyStoreAsAnotherUser) {
    const char* path = std::getenv(kReadOnlyStoreVar);
    if (!path) GTEST_SKIP() << "runs only inside AFolderThePlayerMayNotWriteKeepsItsValues";
    expectReadOnlyStore(path);
}

TEST(PrefStoreVolumes, AFolderThePlayerMayNotWriteKeepsItsValues) {
    const bool root = geteuid() == 0;
    if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to run as another user";
    // A store closed cleanly, and one whose writer was killed with its last frames
    // still in the write-ahead file.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "writer killed" : "closed cleanly");
        TempDir dir;
        fs::permissions(dir.path(), fs::perms(0755));
        const fs::path folder = dir.path() / "quorvel";
        fs::create_directory(folder);
        const std::string path = (folder / "prefs.sqlite").string();
        const pid_t writer = fork();
        if (writer == 0) {
            Log::get().setStderr(false);
            auto* s = new PrefStore(path);
            s->writeInt("TotalEarning", 700);
            s->writeString("1", "1 0");
            s->commitFrame();
            s->writeInt("wincount", 9);
            s->commitFrame();
            if (killed) raise(SIGKILL);
            delete s;
            _exit(0);
        }
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_EQ(fs::exists(path + "-wal"), killed);
        const std::string before = contents(path);
        fs::permissions(folder, fs::perms(0555));
        if (!root) fs::permissions(path, fs::perms(0444));
        if (root) {
            const ChildRun run = rerunAsNobody("PrefStoreVolumes.ReadOnlyStoreAsAnotherUser", kReadOnlyStoreVar, path);
            if (run.output.find("[==========]") == std::string::npos) {
                fs::permissions(folder, fs::perms(0755));
                GTEST_SKIP() << "cannot run the test program as user nobody: " << run.output;
            }
            EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
            EXPECT_NE(run.output.find("[       OK ] PrefStoreVolumes.ReadOnlyStoreAsAnotherUser"), std::string::npos)
                << run.output;
        } else {
            expectReadOnlyStore(path);
        }
        EXPECT_EQ(contents(path), before) << "the file is left as it was";
        EXPECT_EQ(brokenFiles(folder), 0);
        fs::permissions(folder, fs::perms(0755));
        fs::permissions(path, fs::perms(0644));
    }
}

namespace {

// A tmpfs of `kilobytes` mounted on `at` for the object's lifetime.
class SmallVolume {
public:
    SmallVolume(const fs::path& at, int kilobytes) : at_(at) {
        fs::create_directory(at_);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallVolume() {
        if (why_.empty()) umount2(at_.c_str(), MNT_DETACH);
    }
    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    fs::path at_;
    std::string why_;
};

// Writes to `path` until the volume is full.
void fillUp(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string chunk(4096, 'f');
    while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

}  // namespace

TEST(PrefStoreVolumes, AFullVolumeLosesNothingAndNeverCrashesAStart) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small volume needs root";
    TempDir dir;
    const fs::path vol = dir.path() / "vol";
    SmallVolume volume(vol, 320);
    if (!volume.ready()) GTEST_SKIP() << volume.why();
    const std::string path = (vol / "p.sqlite").string();

    LogCapture log;
    PrefStore s(path);
    s.writeInt("TotalEarning", 700);
    s.commitFrame();
    ASSERT_EQ(s.pendingWrites(), 0u);
    fillUp((vol / "filler").string());

    // Frames on the full volume: the first failed commit is reported, the rest wait.
    int frames = 0;
    for (; frames < 300 && s.pendingWrites() == 0; ++frames) {
        s.writeString("blob" + std::to_string(frames), std::string(3000, static_cast<char>('a' + frames % 26)));
        s.commitFrame();
    }
    ASSERT_GT(s.pendingWrites(), 0u) << "the volume never filled up";
    for (int more = 0; more < 5; ++more, ++frames) {
        s.writeString("blob" + std::to_string(frames), std::string(3000, 'z'));
        s.commitFrame();
    }
    EXPECT_EQ(log.linesStartingWith("error: ").size(), 1u) << log.joined();

    // Another start meanwhile (the same store, a new one): no signal, no file moved aside.
    const pid_t child = fork();
    if (child == 0) {
        Log::get().setStderr(false);
        PrefStore again(path);
        PrefStore fresh((vol / "new.sqlite").string());
        PrefStore freshAgain((vol / "new.sqlite").string());
        const bool ok = again.readInt("TotalEarning") == 700 && fresh.mode() == PrefStore::Mode::Memory;
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "a start on a full volume died of signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_EQ(brokenFiles(vol), 0);

    // Space again: the next frame writes everything that waited.
    fs::remove(vol / "filler");
    s.writeInt("wincount", 1);
    s.commitFrame();
    EXPECT_EQ(s.pendingWrites(), 0u) << log.joined();
    PrefStore reopened(path);
    EXPECT_EQ(reopened.readInt("TotalEarning"), 700);
    EXPECT_EQ(reopened.readInt("wincount"), 1);
    for (int f = 0; f < frames; ++f) ASSERT_TRUE(reopened.has("blob" + std::to_string(f))) << "frame " << f;
}

// Many frames never grow the write-ahead file past its checkpoint bound, and a
// clean exit leaves it empty.
TEST(PrefStoreVolumes, TheWriteAheadFileStaysBounded) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    const auto walBound = static_cast<std::uintmax_t>(PrefStore::kCheckpointPages + 16) * (4096 + 24);
    std::uintmax_t largest = 0;
    {
        PrefStore s(path);
        // Two pages or more a frame (the value overflows its leaf): far past the bound.
        for (int frame = 0; frame < 400; ++frame) {
            s.writeString("note" + std::to_string(frame % 50), std::string(3500, static_cast<char>('a' + frame % 26)));
            s.commitFrame();
            if (frame % 20 == 19) largest = std::max(largest, fs::file_size(path + "-wal"));
        }
    }
    EXPECT_LE(largest, walBound);
    EXPECT_TRUE(!fs::exists(path + "-wal") || fs::file_size(path + "-wal") == 0);
    EXPECT_EQ(PrefStore(path).readString("note49"), std::string(3500, static_cast<char>('a' + 399 % 26)));
}
