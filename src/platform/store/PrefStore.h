#pragma once
// The preference store on SQLite. Reads come from an in-memory mirror; writes are
// collected during a frame and committed by commitFrame() (end of every frame) in
// one transaction with synchronous=FULL, so a process killed after a frame ends
// loses nothing of it. A commit that fails (disk full, file busy) keeps its writes
// pending; the next commit that succeeds writes them together with its own, so the
// file only ever holds a state the game had in memory. docs/store.md has the rules.
#include <cstddef>
#include <map>
#include <string>

#include "platform/core/PrefStoreBase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

class PrefStore final : public PrefStoreBase {
public:
    // Where this run's values live.
    enum class Mode {
        Disk,      // the file: read at open, written at the end of every frame
        ReadOnly,  // the file's values were read; the file or its folder cannot be written
        Memory,    // the file could not be read (busy, unreadable, no space); nothing is saved
    };

    // Opens (or creates) the store at `path`; ":memory:" for a throwaway store.
    // Only a file SQLite reports as corrupt or not a database is moved aside (never
    // deleted); a busy, read-only or full one stays where it is. Each outcome other
    // than a clean open writes one error line.
    explicit PrefStore(std::string path);
    // Commits what is pending (waiting a little longer for a busy file than a frame
    // does), checkpoints the write-ahead file and closes.
    ~PrefStore() override;
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // XDG_DATA_HOME, else ~/.local/share, then quorvel/prefs.sqlite.
    static std::string defaultPath();

    int readInt(std::string_view key, int absent = 0) const override;
    std::string readString(std::string_view key, std::string_view absent = {}) const override;
    void writeInt(std::string_view key, int value) override;
    void writeString(std::string_view key, std::string_view value) override;
    bool has(std::string_view key) const override;
    std::map<std::string, PrefValue> all() const override;
    // Writes every pending key in one transaction. A busy file is waited on for a
    // few milliseconds only; what fails stays pending for the next frame.
    void commitFrame() override;

    const std::string& path() const { return path_; }
    // Where a broken file was moved, if it was.
    const std::string& movedAsideTo() const { return movedAside_; }
    Mode mode() const { return mode_; }
    bool persistent() const { return mode_ == Mode::Disk; }
    // Keys written in memory but not yet on disk (after a failed commit, or mid-frame).
    std::size_t pendingWrites() const { return pending_.size(); }

    // Bounds (docs/store.md).
    static constexpr int kOpenBusyMs = 1000;   // wait for another program's lock at open
    static constexpr int kFrameBusyMs = 5;     // and at the end of a frame
    static constexpr int kCloseBusyMs = 1000;  // and for the last commit at exit
    static constexpr int kCheckpointPages = 128;                // write-ahead file pages before a checkpoint
    static constexpr long long kWalSizeLimit = 1024 * 1024;     // its size kept after a checkpoint

private:
    int openFile(const std::string& name, int flags, std::string& why);
    int loadAll(std::string& why);
    int prepareWrites(std::string& why);
    int writePending(int busyMs, std::string& why);
    void moveAsideAndStartFresh(const std::string& why);
    bool openReadOnly(const std::string& whyNotWritable);
    void runFromMemory(int rc, const std::string& why);
    void closeDb();
    void write(std::string_view key, const PrefValue& value);

    std::string path_;
    std::string movedAside_;
    Mode mode_ = Mode::Memory;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool hasTable_ = false;
    int failedCommits_ = 0;  // in a row; the first one of a run of failures is reported
    std::map<std::string, PrefValue, std::less<>> values_;
    std::map<std::string, PrefValue, std::less<>> pending_;
};

}  // namespace quorvel
