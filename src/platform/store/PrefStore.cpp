#include "platform/store/PrefStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

namespace quorvel {
namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID";

bool exec(sqlite3* db, const char* sql, std::string& why) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        return false;
    }
    return true;
}

std::string asideName(const std::string& path) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::string candidate = path + ".broken-" + std::to_string(stamp);
    for (int i = 2; std::filesystem::exists(candidate); ++i)
        candidate = path + ".broken-" + std::to_string(stamp) + "-" + std::to_string(i);
    return candidate;
}
}  // namespace

std::string PrefStore::defaultPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return (base / "quorvel" / "prefs.sqlite").string();
}

PrefStore::PrefStore(std::string path) : path_(std::move(path)) {
    std::string why;
    if (open(path_, why) && loadAll(why)) return;
    closeDb();
    const bool isFile = path_ != ":memory:" && std::filesystem::exists(path_);
    if (isFile) {
        const std::string aside = asideName(path_);
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        for (const char* suffix : {"-wal", "-shm"})
            if (std::filesystem::exists(path_ + suffix)) std::filesystem::rename(path_ + suffix, aside + suffix, ec);
        if (!ec) {
            movedAside_ = aside;
            logError("preference store ", path_, " cannot be used (", why, "); moved it to ", aside,
                     " and started a fresh store");
            values_.clear();
            std::string why2;
            if (open(path_, why2) && loadAll(why2)) return;
            closeDb();
            why = why2;
        } else {
            logError("preference store ", path_, " cannot be used (", why, ") nor moved aside (", ec.message(),
                     "); keeping preferences in memory for this run");
            values_.clear();
            return;
        }
    }
    logError("preference store ", path_, " cannot be opened (", why, "); keeping preferences in memory for this run");
    values_.clear();
}

PrefStore::~PrefStore() {
    commitFrame();
    closeDb();
}

bool PrefStore::open(const std::string& path, std::string& why) {
    if (path != ":memory:") {
        std::error_code ec;
        const auto dir = std::filesystem::path(path).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    if (!exec(db_, "PRAGMA journal_mode=WAL", why) || !exec(db_, "PRAGMA synchronous=FULL", why) ||
        !exec(db_, kSchema, why))
        return false;
    if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET ival=excluded.ival, sval=excluded.sval",
                           -1, &upsert_, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool PrefStore::loadAll(std::string& why) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, ival, sval FROM prefs", -1, &q, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        if (!k) continue;
        if (sqlite3_column_type(q, 2) != SQLITE_NULL) {
            const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
            values_[k] = std::string(s ? s : "");
        } else {
            values_[k] = static_cast<int>(sqlite3_column_int64(q, 1));
        }
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    std::string check;
    sqlite3_stmt* ic = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &ic, nullptr) == SQLITE_OK) {
        if (sqlite3_step(ic) == SQLITE_ROW) {
            const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(ic, 0));
            check = r ? r : "";
        }
        sqlite3_finalize(ic);
    }
    if (check != "ok") {
        why = "integrity check: " + check;
        return false;
    }
    return true;
}

void PrefStore::closeDb() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
}

int PrefStore::readInt(std::string_view key, int absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return absent;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : absent;
}

std::string PrefStore::readString(std::string_view key, std::string_view absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(absent);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(absent);
}

bool PrefStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::writeInt(std::string_view key, int value) { write(key, value); }

void PrefStore::writeString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void PrefStore::write(std::string_view key, const PrefValue& value) {
    values_.insert_or_assign(std::string(key), value);
    if (!db_) return;
    std::string why;
    if (!inTransaction_) {
        if (!exec(db_, "BEGIN", why)) {
            logError("preference store ", path_, ": cannot begin a write (", why, ")");
            return;
        }
        inTransaction_ = true;
    }
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(upsert_, 2, *i);
        sqlite3_bind_null(upsert_, 3);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_null(upsert_, 2);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        logError("preference store ", path_, ": cannot write '", key, "' (", sqlite3_errmsg(db_), ")");
}

void PrefStore::commitFrame() {
    if (!db_ || !inTransaction_) return;
    std::string why;
    if (!exec(db_, "COMMIT", why)) {
        logError("preference store ", path_, ": commit failed (", why, ")");
        exec(db_, "ROLLBACK", why);
    }
    inTransaction_ = false;
}

std::map<std::string, PrefValue> PrefStore::all() const {
    return std::map<std::string, PrefValue>(values_.begin(), values_.end());
}

}  // namespace quorvel
