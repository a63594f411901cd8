#include "engine/services/settings_sqlite.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "engine/services/files.h"
#include "engine/core/log.h"

namespace mz {
namespace fs = std::filesystem;

namespace {

// Fixed statements only: keys and values always travel as bound parameters.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings";
// A table made without the key (an older or hand-made file) appends on every
// write: its last row of a key is the newest.
constexpr const char* kSelectAllInOrder = "SELECT key, type, value FROM settings ORDER BY rowid";
constexpr const char* kHasKey = "SELECT count(*) FROM pragma_table_info('settings') WHERE name = 'key' AND pk = 1";
constexpr const char* kAddKey =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings_keyed (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "INSERT OR REPLACE INTO settings_keyed (key, type, value) "
    "SELECT key, type, value FROM settings WHERE key IS NOT NULL AND type IS NOT NULL ORDER BY rowid;"
    "DROP TABLE settings;"
    "ALTER TABLE settings_keyed RENAME TO settings;"
    "COMMIT";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)";
// Changes when another connection commits to the file; this one's own commits leave it.
constexpr const char* kDataVersion = "PRAGMA data_version";

// Waiting this long for another process's lock beats losing the store, in ms.
constexpr int kBusyTimeoutMs = 2000;

// A file we cannot use as our store, as opposed to one we cannot reach at all
// (no permission, disk error, locked): only the former is moved aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

std::string columnText(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    const int bytes = sqlite3_column_bytes(st, column);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Runs a statement that needs no parameters; `firstText` gets the first
// column of its first row, if asked for.
int runFixed(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (first && firstText) *firstText = columnText(st, 0);
        first = false;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::optional<SettingValue> decode(sqlite3_stmt* st) {
    const std::string type = columnText(st, 1);
    const int storage = sqlite3_column_type(st, 2);
    if (type == "string" && storage == SQLITE_TEXT) return SettingValue(columnText(st, 2));
    if (storage != SQLITE_INTEGER) return std::nullopt;
    const sqlite3_int64 n = sqlite3_column_int64(st, 2);
    if (type == "bool" && (n == 0 || n == 1)) return SettingValue(n == 1);
    if (type == "int" && n >= INT_MIN && n <= INT_MAX) return SettingValue(static_cast<int>(n));
    return std::nullopt;
}

std::string withSlash(std::string dir) {
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

SqliteSettingsStore::SqliteSettingsStore(const std::string& directory, const std::string& fileName, Writes writes)
    : path_(withSlash(directory) + fileName), writes_(writes) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec); // a failure shows up as the open's

    std::string error;
    OpenResult result = openDatabase(error);
    if (result == OpenResult::Damaged) {
        closeDatabase();
        std::string movedTo;
        if (moveAside(movedTo)) {
            log("settings: %s was damaged (%s); moved it aside to %s and started a fresh store", path_.c_str(),
                error.c_str(), movedTo.c_str());
            result = openDatabase(error);
        } else {
            log("settings: %s is damaged (%s) and could not be moved aside", path_.c_str(), error.c_str());
            result = OpenResult::Failed;
        }
    }
    if (result == OpenResult::ReadOnly) {
        closeDatabase();
        result = openReadOnly(error);
        if (result == OpenResult::Ok) {
            readOnly_ = true;
            log("settings: %s is read-only; using its values, but changes will not be kept", path_.c_str());
        }
    }
    if (result != OpenResult::Ok) {
        closeDatabase();
        log("settings: cannot open %s (%s); keeping settings in memory for this run", path_.c_str(),
            error.c_str());
    }
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::inWritableDir(const FileUtils& files,
                                                                        const std::string& fileName, Writes writes) {
    if (!files.writablePathFor(fileName)) { // logs the refusal
        log("settings: keeping settings in memory for this run");
        return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(MemoryOnly{}));
    }
    return std::make_unique<SqliteSettingsStore>(files.getWritablePath(), fileName, writes);
}

SqliteSettingsStore::~SqliteSettingsStore() { closeDatabase(); }

SqliteSettingsStore::OpenResult SqliteSettingsStore::openDatabase(std::string& error) {
    values_.clear();
    stored_.clear();
    // An opened store always holds its table, so an empty file has lost its
    // contents (SQLite would take it as a fresh database).
    std::error_code sizeError;
    if (fs::is_regular_file(path_, sizeError) && fs::file_size(path_, sizeError) == 0 && !sizeError) {
        error = "the file is empty";
        return OpenResult::Damaged;
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const auto fail = [&](int code) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        values_.clear();
        return isDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) {
        // Nothing was read yet, so no verdict on the file itself.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A file or directory we may read but not write: its values still count.
    if (sqlite3_db_readonly(db_, "main") == 1) return OpenResult::ReadOnly;

    // Full sync: a write is on the disk when it returns. Set before the
    // journal changes, which is a write itself; it reads nothing.
    const char* sync = writes_ == Writes::Synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF";
    // In a directory we may not write, the first statement that needs the
    // journal fails, whichever it is: the file's values still count.
    const auto readOnlyOrFail = [&](int code) {
        const int primary = code & 0xff;
        if ((primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) && fs::is_regular_file(path_, sizeError))
            return OpenResult::ReadOnly;
        return fail(code);
    };
    if ((rc = runFixed(db_, sync)) != SQLITE_OK) return readOnlyOrFail(rc);
    // A throwaway store is this run's alone: holding the lock from the
    // first write spares two file locks and the shared index per write.
    if (writes_ == Writes::Unsynced && (rc = runFixed(db_, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK)
        return readOnlyOrFail(rc);
    // The first read of the file: a file that is no database fails here.
    std::string mode;
    if ((rc = runFixed(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return readOnlyOrFail(rc);
    if (mode != "wal") logOnce("settings: the WAL journal is not available for " + path_ + "; using " + mode);

    std::string check;
    if ((rc = runFixed(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    if ((rc = runFixed(db_, kCreateTable)) != SQLITE_OK) return fail(rc);
    if ((rc = addKeyIfMissing()) != SQLITE_OK) return fail(rc);

    if ((rc = loadValues()) != SQLITE_OK) return fail(rc);

    if ((rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) != SQLITE_OK)
        return fail(rc);
    if ((rc = sqlite3_prepare_v3(db_, kDataVersion, -1, SQLITE_PREPARE_PERSISTENT, &dataVersion_, nullptr)) !=
        SQLITE_OK)
        return fail(rc);
    seenVersion_ = readDataVersion();
    return OpenResult::Ok;
}

long long SqliteSettingsStore::readDataVersion() {
    long long version = -1; // never equal to a real one: the next write goes to the file
    sqlite3_reset(dataVersion_);
    if (sqlite3_step(dataVersion_) == SQLITE_ROW) version = sqlite3_column_int64(dataVersion_, 0);
    sqlite3_reset(dataVersion_);
    return version;
}

bool SqliteSettingsStore::fileHolds(const std::string& key, const SettingValue& value) {
    const long long version = readDataVersion();
    if (version != seenVersion_ || version < 0) {
        // Another game on this data directory wrote since we last looked:
        // what we believed the file holds may be stale, so read it again.
        seenVersion_ = version;
        stored_.clear();
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr) != SQLITE_OK) return false;
        while (sqlite3_step(select) == SQLITE_ROW)
            if (std::optional<SettingValue> stored = decode(select))
                stored_.insert_or_assign(columnText(select, 0), std::move(*stored));
        sqlite3_finalize(select);
    }
    const auto it = stored_.find(key);
    return it != stored_.end() && it->second == value;
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::openReadOnly(std::string& error) {
    // Read in place first, so a journal a killed game left is read too; a
    // directory that cannot hold the journal's index needs the file taken
    // as it is.
    std::string uri = "file:";
    for (const char c : path_) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* digits = "0123456789ABCDEF";
            uri += '%';
            uri += digits[static_cast<unsigned char>(c) >> 4];
            uri += digits[c & 0xf];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    int rc = SQLITE_OK;
    for (const auto& [name, flags] : {std::pair<const std::string&, int>{path_, SQLITE_OPEN_READONLY},
                                      std::pair<const std::string&, int>{uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}}) {
        closeDatabase();
        rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            rc = loadValues();
            if (rc == SQLITE_OK) return OpenResult::Ok;
        }
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    values_.clear();
    stored_.clear();
    return OpenResult::Failed;
}

int SqliteSettingsStore::addKeyIfMissing() {
    std::string keyed;
    int rc = runFixed(db_, kHasKey, &keyed);
    if (rc != SQLITE_OK || keyed != "0") return rc;
    // Once, so every later write replaces instead of appending.
    rc = sqlite3_exec(db_, kAddKey, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        log("settings: %s had no key on its table; kept the newest value of each key", path_.c_str());
    } else {
        log("settings: %s has no key on its table and could not get one (%s); reading the newest value of each key",
            path_.c_str(), sqlite3_errmsg(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

int SqliteSettingsStore::loadValues() {
    values_.clear();
    std::string keyed;
    int rc = runFixed(db_, kHasKey, &keyed);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db_, keyed == "0" ? kSelectAllInOrder : kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = columnText(select, 0);
        if (std::optional<SettingValue> value = decode(select))
            values_.insert_or_assign(std::move(key), std::move(*value));
        else
            logOnce("settings: ignoring the unreadable entry \"" + key + "\" in " + path_);
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return rc;
    stored_ = values_;
    return SQLITE_OK;
}

void SqliteSettingsStore::closeDatabase() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_finalize(dataVersion_);
    dataVersion_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteSettingsStore::moveAside(std::string& movedTo) {
    for (int n = 1; n <= 1000; ++n) {
        const std::string target = path_ + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(path_, target, ec);
        if (ec) return false;
        // A journal left beside the damaged file belongs to it, not to the
        // fresh store, which would otherwise replay it.
        fs::rename(path_ + "-wal", target + "-wal", ec);
        fs::remove(path_ + "-shm", ec);
        movedTo = target;
        return true;
    }
    return false;
}

std::optional<SettingValue> SqliteSettingsStore::get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SqliteSettingsStore::write(const std::string& key, const SettingValue& value) {
    values_[key] = value;
    // The game sets the same flags again and again (the touch gate, the
    // loading state); a value the file already holds costs no synced write.
    if (!db_ || readOnly_ || fileHolds(key, value)) return;

    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    int rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert_, 2, settingTypeName(value), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        if (const auto* s = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(upsert_, 3, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
        else if (const auto* b = std::get_if<bool>(&value))
            rc = sqlite3_bind_int(upsert_, 3, *b ? 1 : 0);
        else
            rc = sqlite3_bind_int(upsert_, 3, std::get<int>(value));
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        // Another process holds the file: waiting at every write would freeze
        // the game, so the rest of this run keeps its values in memory and
        // the next start tries the file again.
        log("settings: %s is locked by another process; keeping settings in memory for this run",
            printable(path_).c_str());
        closeDatabase();
        return;
    }
    if (rc != SQLITE_DONE) {
        log("settings: could not store \"%s\" in %s (%s); it holds for this run only", printable(key).c_str(),
            path_.c_str(), sqlite3_errmsg(db_));
        stored_.erase(key);
    } else {
        stored_.insert_or_assign(key, value);
    }
    // Releases the bound buffers and the statement's read lock.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

} // namespace mz
