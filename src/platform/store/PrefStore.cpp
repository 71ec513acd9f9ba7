/*
 * Keeps integer and string preferences in memory and saves them to a SQLite table. The constructor
 * opens the file, loads its rows into values_ and prepares the write statement; how far it gets
 * sets mode_, which decides whether later writes are also queued in pending_. Reads use values_
 * alone, while commitFrame() and the destructor save pending_ through writePending(). Once the
 * constructor has returned, db_ and upsert_ are open only in Disk mode, so code that touches them
 * must check the mode first.
 */
#include "platform/store/PrefStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"

namespace quorvel {
namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID";

// Extended codes keep the basic code in their low byte: SQLITE_READONLY_DIRECTORY is 1544, and
// 1544 & 255 is 8, SQLITE_READONLY.
int primary(int rc) { return rc & 0xff; }
// Only these mean the bytes themselves are bad; everything else leaves the file alone.
bool isBroken(int rc) { return primary(rc) == SQLITE_CORRUPT || primary(rc) == SQLITE_NOTADB; }
bool isBusy(int rc) { return primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED; }
// SQLITE_CANTOPEN belongs here because it can also come from a side file that cannot be created,
// while the store itself is still readable.
bool cannotWrite(int rc) {
    const int p = primary(rc);
    return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_PERM || p == SQLITE_AUTH;
}

// Sets why only on failure. The message is SQLite's allocation, so it is copied before being
// freed; sqlite3_free() accepts null.
int exec(sqlite3* db, const char* sql, std::string& why) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        return sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc;
    }
    sqlite3_free(err);
    return SQLITE_OK;
}

// The rc of a failed call on `db`, its message in `why`.
int failed(sqlite3* db, std::string& why) {
    why = sqlite3_errmsg(db);
    return sqlite3_extended_errcode(db);
}

std::string asideName(const std::string& path) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::string candidate = path + ".broken-" + std::to_string(stamp);
    // A taken name gets a counter from 2 on, so an earlier copy is not replaced: "p.broken-1000",
    // then "p.broken-1000-2".
    for (int i = 2; std::filesystem::exists(candidate); ++i)
        candidate = path + ".broken-" + std::to_string(stamp) + "-" + std::to_string(i);
    return candidate;
}

// file: URI that reads the file without locks or side files: the last way into a
// store in a folder where not even the shared-memory file can be created.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    const std::string absolute = std::filesystem::absolute(path).string();
    for (unsigned char c : absolute) {
        // Other bytes are percent-encoded, since '?', '#' and '%' have a meaning of their own in a
        // URI. A space, 0x20, becomes "%20": the high half is 2, the low half 0.
        const bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

std::string PrefStore::defaultPath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and an empty one
    // counts as unset.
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
    if (path_ != ":memory:") {
        std::error_code ec;
        const auto dir = std::filesystem::path(path_).parent_path();
        // ec is not looked at: if the folder cannot be made, the open below fails and supplies the
        // reason.
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    int rc = openFile(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why);
    // SQLite may open a write-protected file read-only and still report success, so the handle has
    // to be asked.
    if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1) {
        rc = SQLITE_READONLY;
        why = "the file is read-only";
    }
    if (rc == SQLITE_OK) rc = prepareWrites(why);
    if (rc == SQLITE_OK) {
        mode_ = Mode::Disk;
        return;
    }
    // The handle must be closed before the file is renamed or reopened below.
    closeDb();
    std::error_code ec;
    const bool isFile = path_ != ":memory:" && std::filesystem::is_regular_file(path_, ec);
    // A broken file is moved aside, and one that cannot be written is tried read-only. The rest,
    // including a failed read-only attempt, runs from memory. Without isFile a directory or a
    // missing path could reach the first two branches.
    if (isFile && isBroken(rc))
        moveAsideAndStartFresh(why);
    else if (!(isFile && cannotWrite(rc) && openReadOnly(why)))
        runFromMemory(rc, why);
}

PrefStore::~PrefStore() {
    if (db_ && mode_ == Mode::Disk) {
        std::string why;
        if (!pending_.empty() && writePending(kCloseBusyMs, why) != SQLITE_OK)
            logError("preference store ", path_, ": ", pending_.size(), " change(s) could not be saved at exit (", why,
                     ")");
        // Moves the logged pages into the database and cuts the write-ahead file to zero length. A
        // failure here loses no commit, because the next open reads what is still in that file.
        exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", why);
    }
    closeDb();
}

// Replaces any open handle. If the open itself fails the handle is closed here, but if a later
// step fails it stays open and the caller must call closeDb().
int PrefStore::openFile(const std::string& name, int flags, std::string& why) {
    closeDb();
    // With SQLITE_OPEN_NOMUTEX the connection does no locking of its own, so two threads must not
    // use the store at once.
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message; it is null when
        // SQLite could not allocate one.
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        if (db_) rc = sqlite3_extended_errcode(db_);
        closeDb();
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenBusyMs);
    // Never map the file: a volume that fills up could truncate it under the mapping.
    if ((rc = exec(db_, "PRAGMA mmap_size=0", why)) != SQLITE_OK) return rc;
    return loadAll(why);
}

// Fills a local map and replaces values_ only after the integrity check, so a failed load leaves
// values_ as it was.
int PrefStore::loadAll(std::string& why) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='prefs'", -1, &q,
                           nullptr) != SQLITE_OK)
        return failed(db_, why);
    int rc = sqlite3_step(q);
    // A new file has no table yet. That is no error: nothing is loaded, and prepareWrites()
    // creates the table.
    hasTable_ = rc == SQLITE_ROW && sqlite3_column_int(q, 0) > 0;
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) return failed(db_, why);

    std::map<std::string, PrefValue, std::less<>> loaded;
    std::vector<std::string> clamped;
    if (hasTable_) {
        if (sqlite3_prepare_v2(db_, "SELECT key, ival, sval FROM prefs", -1, &q, nullptr) != SQLITE_OK)
            return failed(db_, why);
        while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            if (!k) continue;
            // The length is asked for after the text, because fetching the text may convert the
            // value and change its size.
            std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
            // sval decides the type: if it is not null the row is a string, even an empty one.
            // Otherwise ival is the number, and a null ival reads as 0.
            if (sqlite3_column_type(q, 2) != SQLITE_NULL) {
                const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
                loaded[key] = s ? std::string(s, static_cast<std::size_t>(sqlite3_column_bytes(q, 2))) : std::string();
                continue;
            }
            const sqlite3_int64 wide = sqlite3_column_int64(q, 1);
            // 3000000000 is read as 2147483647. The row in the file keeps its wide value until the
            // key is written again.
            const int narrow = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
            if (narrow != wide)
                clamped.push_back(outsideText(key) + " holds " + std::to_string(wide) + ", read as " +
                                  std::to_string(narrow));
            loaded[key] = narrow;
        }
        sqlite3_finalize(q);
        if (rc != SQLITE_DONE) return failed(db_, why);
    }

    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &q, nullptr) != SQLITE_OK) return failed(db_, why);
    rc = sqlite3_step(q);
    std::string check;
    if (rc == SQLITE_ROW) {
        const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        check = r ? r : "";
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) return failed(db_, why);
    // Rows can be read from a damaged file, so a clean read proves little. quick_check answers
    // "ok" in its first row or describes a problem there. Returning SQLITE_CORRUPT makes
    // isBroken() true, which sends the file aside.
    if (check != "ok") {
        why = "integrity check: " + outsideText(check);
        return SQLITE_CORRUPT;
    }
    values_ = std::move(loaded);
    for (const std::string& c : clamped)
        logError("preference store ", path_, ": ", c, " (outside the int range)");
    return SQLITE_OK;
}

int PrefStore::prepareWrites(std::string& why) {
    int rc = SQLITE_OK;
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
        if ((rc = exec(db_, pragma, why)) != SQLITE_OK) return rc;
    // A bounded write-ahead file: checkpointed every kCheckpointPages, cut back after.
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit);
    if ((rc = exec(db_, limit.c_str(), why)) != SQLITE_OK) return rc;
    sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
    // The table must exist before the next step, since preparing an INSERT into a missing table
    // fails.
    if (!hasTable_ && (rc = exec(db_, kSchema, why)) != SQLITE_OK) return rc;
    hasTable_ = true;
    // One statement serves both types, with the unused column bound to null. A key that changes
    // from text to number thus loses its old sval, which loadAll() would otherwise prefer over
    // ival.
    if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET ival=excluded.ival, sval=excluded.sval",
                           -1, &upsert_, nullptr) != SQLITE_OK)
        return failed(db_, why);
    return SQLITE_OK;
}

// Expects the handle to be closed already. The main file is renamed first, so if that fails the
// side files have not been touched either.
void PrefStore::moveAsideAndStartFresh(const std::string& why) {
    const std::string aside = asideName(path_);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        logError("preference store ", path_, " cannot be used (", why, ") nor moved aside (", ec.message(),
                 "); keeping preferences in memory for this run");
        values_.clear();
        mode_ = Mode::Memory;
        return;
    }
    // The side files follow under the new name, so SQLite can still match them to the old database
    // and the fresh store does not start next to a foreign log.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code sideEc;
        if (std::filesystem::exists(path_ + suffix, sideEc))
            std::filesystem::rename(path_ + suffix, aside + suffix, sideEc);
    }
    movedAside_ = aside;
    // values_ may hold rows from a load that worked before a later step reported damage.
    values_.clear();
    std::string why2;
    int rc = openFile(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why2);
    if (rc == SQLITE_OK) rc = prepareWrites(why2);
    if (rc == SQLITE_OK) {
        mode_ = Mode::Disk;
        logError("preference store ", path_, " cannot be used (", why, "); moved it to ", aside,
                 " and started a fresh store");
        return;
    }
    closeDb();
    values_.clear();
    mode_ = Mode::Memory;
    logError("preference store ", path_, " cannot be used (", why, "); moved it to ", aside,
             " but cannot start a fresh one (", why2, "); keeping preferences in memory for this run");
}

bool PrefStore::openReadOnly(const std::string& whyNotWritable) {
    std::string why;
    int rc = openFile(path_, SQLITE_OPEN_READONLY, why);
    // A write-ahead store whose folder cannot hold the shared-memory file: read it as it is.
    if (rc != SQLITE_OK && !isBroken(rc)) rc = openFile(immutableUri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, why);
    // The handle was needed only for loading; from here on reads come from values_, whatever the
    // outcome.
    closeDb();
    if (rc != SQLITE_OK) {
        values_.clear();
        return false;
    }
    mode_ = Mode::ReadOnly;
    logError("preference store ", path_, " cannot be written (", whyNotWritable, "); using its ", values_.size(),
             " saved value(s), but changes made in this run will not be saved");
    return true;
}

void PrefStore::runFromMemory(int rc, const std::string& why) {
    mode_ = Mode::Memory;
    // Rows may have been loaded before a later step failed, for example when the file was busy
    // during prepareWrites(). They stay readable in this run.
    const std::string kept = values_.empty() ? "" : "its values were read, but ";
    if (isBusy(rc))
        logError("preference store ", path_, " is in use by another program (", why, "); left it in place; ", kept,
                 "changes made in this run will not be saved");
    else
        logError("preference store ", path_, " cannot be opened (", why, "); ", kept,
                 "changes made in this run will not be saved");
}

void PrefStore::closeDb() {
    // The statement goes first: sqlite3_close() refuses to close a connection that still has one.
    // Nulling both pointers makes repeated calls harmless.
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int PrefStore::readInt(std::string_view key, int absent) const {
    auto it = values_.find(key);
    if (it == values_.end()) return absent;
    // Types are not converted: after writeString(key, "12") this returns absent, although has(key)
    // is true.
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

// The mirror changes in each mode, so a read sees the new value at once. Queuing outside Disk mode
// would grow pending_ with nothing to empty it. Several writes to one key in a frame leave a
// single entry, the last.
void PrefStore::write(std::string_view key, const PrefValue& value) {
    values_.insert_or_assign(std::string(key), value);
    if (mode_ == Mode::Disk) pending_.insert_or_assign(std::string(key), value);
}

int PrefStore::writePending(int busyMs, std::string& why) {
    sqlite3_busy_timeout(db_, busyMs);
    // IMMEDIATE takes the write lock at the start, so a busy file fails here before any row is
    // written. pending_ is left as it is; clearing it after success is up to the caller.
    int rc = exec(db_, "BEGIN IMMEDIATE", why);
    if (rc != SQLITE_OK) return rc;
    for (const auto& [key, value] : pending_) {
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so pending_ must not
        // change before the bindings are cleared.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int64(upsert_, 2, *i);
            sqlite3_bind_null(upsert_, 3);
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_null(upsert_, 2);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        rc = sqlite3_step(upsert_);
        // The message is fetched before the reset, as later calls on the connection can replace
        // it.
        if (rc != SQLITE_DONE) rc = failed(db_, why);
        // Reset even on failure: a statement left mid-step makes the rollback fail.
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) break;
        // A finished step reports SQLITE_DONE; it becomes SQLITE_OK so that the COMMIT below runs.
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = exec(db_, "COMMIT", why);
    // Autocommit is off only while a transaction is open. Some errors, such as a full disk, may
    // already have rolled it back. A COMMIT that fails as busy leaves it open, and the next BEGIN
    // would then fail. The rollback's own message goes to ignored, so why keeps the first cause.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        exec(db_, "ROLLBACK", ignored);
    }
    return rc;
}

void PrefStore::commitFrame() {
    if (pending_.empty() || mode_ != Mode::Disk) return;
    std::string why;
    if (writePending(kFrameBusyMs, why) != SQLITE_OK) {
        // Only the first failure in a row is logged. Three failed frames followed by a good one
        // give one error line, then a warning that counts 3.
        if (failedCommits_++ == 0)
            logError("preference store ", path_, ": cannot save (", why, "); keeping ", pending_.size(),
                     " change(s) in memory and retrying every frame");
        return;
    }
    if (failedCommits_ > 0)
        logWarning("preference store ", path_, ": saved the pending changes after ", failedCommits_,
                   " failed attempt(s)");
    failedCommits_ = 0;
    // Cleared only after a successful commit, so failed changes go out again with the next
    // frame's.
    pending_.clear();
}

std::map<std::string, PrefValue> PrefStore::all() const {
    // Copied element by element because the comparators differ: values_ uses std::less<>, which
    // lets find() take a string_view without building a string.
    return std::map<std::string, PrefValue>(values_.begin(), values_.end());
}

}  // namespace quorvel
