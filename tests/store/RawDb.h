#pragma once
// A second SQLite connection to a store file, as another program would hold it:
// the tests lock, edit and read the file behind the store's back.
#include <sqlite3.h>

#include <string>

namespace quorvel::test {

class RawDb {
public:
    explicit RawDb(const std::string& path, int busyMs = 5000) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            error_ = sqlite3_errmsg(db_);
        sqlite3_busy_timeout(db_, busyMs);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // True on success; the message is in error() otherwise.
    bool exec(const std::string& sql) {
        char* err = nullptr;
        const bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
        error_ = ok ? "" : (err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        return ok;
    }
    // The first column of the first row as text, "" when there is none.
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* q = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            out = t ? t : "";
        }
        sqlite3_finalize(q);
        return out;
    }
    const std::string& error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

// The store's own table, made by hand.
inline const char* kPrefsTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID";

}  // namespace quorvel::test
