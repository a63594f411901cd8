#pragma once
// The settings store in one SQLite database file: one table of typed keys,
// each write committed before it returns (WAL journal, full sync); a value
// the file already holds is not written again (checked against the file
// whenever another connection has written to it since).
//
// Opening never fails the game. A damaged file, or one that is no database,
// is moved aside as "<file>.damaged-<n>" (n counting from 1) with a log line,
// and a fresh store starts in its place. If no database can be opened at all,
// the store keeps its values in memory for this run, with a log line. An
// empty file counts as damaged. A write that finds the file locked by another
// process (after one busy wait) also turns the store to memory for the run.
// A file the game may read but not write gives its values, and the run's
// changes stay in memory, with a log line.
#include <map>
#include <memory>
#include <string>

#include "engine/services/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mz {

class FileUtils;

class SqliteSettingsStore final : public SettingsStore {
public:
    static constexpr const char* kDefaultFileName = "settings.sqlite";

    // Synced: each write is on the disk when it returns. Unsynced: for a
    // store thrown away at the end of the run (a replay's), whose writes
    // need not wait for the disk; everything else is the same.
    enum class Writes { Synced, Unsynced };
    // Opens or creates `directory`/`fileName`, creating the directory if needed.
    explicit SqliteSettingsStore(const std::string& directory, const std::string& fileName = kDefaultFileName,
                                 Writes writes = Writes::Synced);
    // The same inside the writable directory of `files`; a `fileName` that
    // writablePathFor refuses gives an in-memory store.
    static std::unique_ptr<SqliteSettingsStore> inWritableDir(const FileUtils& files,
                                                              const std::string& fileName = kDefaultFileName,
                                                              Writes writes = Writes::Synced);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    std::optional<SettingValue> get(const std::string& key) const override;

    // The database file; empty when the store never had one.
    const std::string& path() const { return path_; }
    // False when the values live only in memory (no database could be
    // opened, or only for reading).
    bool persistent() const { return db_ != nullptr && !readOnly_; }

protected:
    void write(const std::string& key, const SettingValue& value) override;

private:
    struct MemoryOnly {};
    explicit SqliteSettingsStore(MemoryOnly) {}

    enum class OpenResult { Ok, Damaged, Failed, ReadOnly };
    OpenResult openDatabase(std::string& error);
    OpenResult openReadOnly(std::string& error);
    // Gives a table made without a key its key, keeping each key's newest
    // row; an SQLite result code (a failed migration only logs).
    int addKeyIfMissing();
    // Reads every row into values_ and stored_; an SQLite result code.
    int loadValues();
    void closeDatabase();
    [[nodiscard]] bool moveAside(std::string& movedTo);
    long long readDataVersion();
    // Whether the file holds exactly this value under the key.
    bool fileHolds(const std::string& key, const SettingValue& value);

    std::string path_;
    Writes writes_ = Writes::Synced;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
    // Every value, loaded at open and kept in step with each write, so reads
    // need no query and a write that fails to persist still holds this run.
    std::map<std::string, SettingValue> values_;
    // What the file holds, as of the file's data version `seenVersion_`.
    std::map<std::string, SettingValue> stored_;
    long long seenVersion_ = -1;
    // The file's values were read, but nothing is written to it this run.
    bool readOnly_ = false;
};

} // namespace mz
