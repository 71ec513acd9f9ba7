// A writer killed with SIGKILL in each state the store can be in while frames
// fail and recover: the reopened file holds the last committed frame, and after a
// recovered failure every frame, the failed ones included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "RawDb.h"
#include "platform/store/PrefStore.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Crosses the pipe as raw bytes. It is far smaller than PIPE_BUF, so its write is atomic and a
// kill cannot leave half a report.
struct Report {
    int frame = 0;
    int pending = 0;  // keys left unwritten by this frame's commit
};

// A child that writes frame N as "frame<N>"=N and "last"=N, commits, and reports.
class Writer {
public:
    explicit Writer(const std::string& path) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            Log::get().setStderr(false);
            PrefStore s(path);
            for (int frame = 1;; ++frame) {
                s.writeInt("frame" + std::to_string(frame), frame);
                s.writeInt("last", frame);
                s.commitFrame();
                // The report follows the commit, so a frame reported with nothing pending is in
                // the file. A kill between the two leaves the file one frame ahead of the reports.
                const Report r{frame, static_cast<int>(s.pendingWrites())};
                if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
                usleep(200);
            }
        }
        // With the parent's copy of the write end closed, read returns 0 once the child is dead;
        // otherwise the read loops would block.
        close(fds[1]);
        from_ = fds[0];
    }
    // An ASSERT that leaves the test early still ends and reaps the child here. After an explicit
    // kill() this does nothing, as pid_ is then -1.
    ~Writer() { kill(); }

    // Reads reports until `stop` says so (or the child is gone); false if it is gone.
    template <class Stop>
    bool readUntil(Stop stop) {
        Report r;
        while (read(from_, &r, sizeof r) == sizeof r) {
            note(r);
            if (stop(r)) return true;
        }
        return false;
    }
    // SIGKILL, then the reports written before it.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        pid_ = -1;
        // The pipe keeps its bytes after the writer's death; without this drain lastCommitted()
        // could lag behind the file.
        Report r;
        while (read(from_, &r, sizeof r) == sizeof r) note(r);
        close(from_);
    }
    bool killed() const { return killed_; }
    int lastCommitted() const { return lastCommitted_; }
    int failedFrames() const { return failedFrames_; }

private:
    // A commit that leaves nothing pending has also written the frames that waited. If frames 31
    // to 50 fail and 51 succeeds, lastCommitted_ goes from 30 to 51 and failedFrames_ is 20.
    void note(const Report& r) {
        if (r.pending == 0) lastCommitted_ = r.frame;
        else ++failedFrames_;
    }
    pid_t pid_ = -1;
    int from_ = -1;
    bool killed_ = false;
    int lastCommitted_ = 0, failedFrames_ = 0;
};

}  // namespace

TEST(PrefStoreKill, TheFileHoldsTheLastCommittedFrameInEveryState) {
    enum class State { FramesFailingBehindALock, RecoveredAfterTheLock };
    for (const State state : {State::FramesFailingBehindALock, State::RecoveredAfterTheLock}) {
        const bool recover = state == State::RecoveredAfterTheLock;
        SCOPED_TRACE(recover ? "recovered after the lock" : "frames failing behind a lock");
        TempDir dir;
        const std::string path = dir.file("p.sqlite");
        Writer writer(path);
        ASSERT_TRUE(writer.readUntil([](const Report& r) { return r.frame >= 30; }));
        auto lock = std::make_unique<RawDb>(path);
        ASSERT_TRUE(lock->exec("BEGIN IMMEDIATE")) << lock->error();
        int failing = 0;
        // Reports sent before the lock may still be in the pipe with nothing pending. The &&
        // passes over them, so twenty real failures are counted.
        ASSERT_TRUE(writer.readUntil([&](const Report& r) { return r.pending > 0 && ++failing >= 20; }));
        if (recover) {
            ASSERT_TRUE(lock->exec("ROLLBACK"));
            int written = 0;
            ASSERT_TRUE(writer.readUntil([&](const Report& r) { return r.pending == 0 && ++written >= 10; }));
        }
        writer.kill();
        // Released only after the kill: closing the connection ends its transaction, and a live
        // writer could then commit the waiting frames.
        lock.reset();
        ASSERT_TRUE(writer.killed());

        PrefStore s(path);
        EXPECT_EQ(s.mode(), PrefStore::Mode::Disk);
        EXPECT_TRUE(s.movedAsideTo().empty());
        const int last = s.readInt("last");
        if (recover) {
            // The last commit may have gone unreported: with frame 80 reported, the file may hold
            // 81. Behind the lock no commit can succeed, so there the match is exact.
            EXPECT_GE(last, writer.lastCommitted());
        } else {
            EXPECT_EQ(last, writer.lastCommitted()) << "nothing of the failed frames, and nothing before lost";
            EXPECT_FALSE(s.has("frame" + std::to_string(last + 1)));
        }
        EXPECT_GE(writer.failedFrames(), 20);
        for (int f = 1; f <= last; ++f) ASSERT_EQ(s.readInt("frame" + std::to_string(f)), f) << "frame " << f;
    }
}

// The same on a volume that filled up under the writer (root only: it mounts a tmpfs).
TEST(PrefStoreKill, KilledWhileTheVolumeIsFullTheFileHoldsTheLastCommittedFrame) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small volume needs root";
    TempDir dir;
    const std::filesystem::path vol = dir.path() / "vol";
    std::filesystem::create_directory(vol);
    if (mount("tmpfs", vol.c_str(), "tmpfs", 0, "size=320k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    // Declared after dir, so it unmounts before dir is destroyed. MNT_DETACH lets that work even
    // if a file on the volume is still open.
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{vol.string()};
    const std::string path = (vol / "p.sqlite").string();
    {
        Writer writer(path);
        ASSERT_TRUE(writer.readUntil([](const Report& r) { return r.frame >= 30; }));
        std::FILE* filler = std::fopen((vol / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string chunk(4096, 'f');
        // fwrite may only fill the stdio buffer, so each chunk is flushed to meet the full volume
        // at once.
        while (std::fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        int failing = 0;
        // The frame limit ends the wait if commits keep succeeding; the assertion below then
        // reports it.
        ASSERT_TRUE(writer.readUntil([&](const Report& r) { return (r.pending > 0 && ++failing >= 20) || r.frame > 20000; }));
        ASSERT_GE(failing, 20) << "the volume never filled up";
        writer.kill();
        ASSERT_TRUE(writer.killed());
        // Space comes back only after the writer is dead, or it could commit its waiting frames
        // before the check.
        std::filesystem::remove(vol / "filler");

        PrefStore s(path);
        EXPECT_EQ(s.mode(), PrefStore::Mode::Disk);
        EXPECT_TRUE(s.movedAsideTo().empty());
        const int last = s.readInt("last");
        EXPECT_EQ(last, writer.lastCommitted());
        for (int f = 1; f <= last; ++f) ASSERT_EQ(s.readInt("frame" + std::to_string(f)), f) << "frame " << f;
    }
}
