#pragma once
// The preference store on SQLite. Reads come from an in-memory mirror; writes go
// into one transaction per frame, committed by commitFrame() (end of every frame)
// with synchronous=FULL, so a process killed after a frame ends loses nothing of it.
#include <map>
#include <memory>
#include <string>

#include "platform/core/PrefStoreBase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel {

class PrefStore final : public PrefStoreBase {
public:
    // Opens (or creates) the store at `path`; ":memory:" for a throwaway store.
    // A file that cannot be opened or is corrupt is moved aside (never deleted),
    // one error line names both paths, and a fresh store is used.
    explicit PrefStore(std::string path);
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
    void commitFrame() override;

    const std::string& path() const { return path_; }
    // Where a broken file was moved, if it was.
    const std::string& movedAsideTo() const { return movedAside_; }
    bool persistent() const { return db_ != nullptr; }

private:
    bool open(const std::string& path, std::string& why);
    bool loadAll(std::string& why);
    void closeDb();
    void write(std::string_view key, const PrefValue& value);

    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool inTransaction_ = false;
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace quorvel
