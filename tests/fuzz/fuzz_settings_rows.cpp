// Settings files as an older game, a hand-made copy or damage leaves them:
// the input's lines become the rows of the settings table ("key TAB type
// TAB value", the value's first letter saying how the file stores it), in a
// table with or without its key; an input that starts as a database file is
// written as the file itself. The store then opens it, reads every value
// and writes one.
#include <unistd.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/settings_sqlite.h"
#include "fuzz_driver.h"

namespace {
namespace fs = std::filesystem;

void bindValue(sqlite3_stmt* st, const std::string& value) {
    const std::string rest = value.empty() ? std::string() : value.substr(1);
    switch (value.empty() ? 'n' : value[0]) {
    case 'i': sqlite3_bind_int64(st, 3, std::strtoll(rest.c_str(), nullptr, 10)); break;
    case 'r': sqlite3_bind_double(st, 3, std::strtod(rest.c_str(), nullptr)); break;
    case 'b': sqlite3_bind_blob(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT); break;
    case 't': sqlite3_bind_text(st, 3, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_null(st, 3); break;
    }
}

// The rows of `text` into a new table at `file`.
void writeRows(const std::string& file, const std::string& text) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    const bool keyed = !text.empty() && (text[0] & 1);
    sqlite3_exec(db,
                 keyed ? "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID"
                       : "CREATE TABLE settings (key TEXT, type TEXT, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    std::istringstream lines(text.substr(keyed ? 1 : 0));
    int rows = 0;
    for (std::string line; insert && rows < 200 && std::getline(lines, line); ++rows) {
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        const std::string key = line.substr(0, a);
        const std::string type = a == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
        const std::string value = b == std::string::npos ? std::string() : line.substr(b + 1);
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (type == "-") sqlite3_bind_null(insert, 2);
        else sqlite3_bind_text(insert, 2, type.data(), static_cast<int>(type.size()), SQLITE_TRANSIENT);
        bindValue(insert, value);
        sqlite3_step(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        mz::setLogSink([](std::string_view) {}, false);
        // Memory-backed where there is one: every write of the store is synced.
        std::error_code shm;
        const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("mz-fuzz-settings-" + std::to_string(getpid()));
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string file = (dir / mz::SqliteSettingsStore::kDefaultFileName).string();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.rfind(std::string("SQLite format 3\0", 16), 0) == 0) {
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    } else {
        writeRows(file, text);
    }
    {
        mz::SqliteSettingsStore store(dir.string());
        // Every value reads back as one of the three types, and a write holds.
        for (const char* key : {"soundState", "load", "rulesMetaResponce", "a", ""}) (void)store.get(key);
        store.setInt("load", 7);
        if (store.getInt("load") != 7) __builtin_trap();
    }
    if (fs::exists(file)) {
        mz::SqliteSettingsStore reopened(dir.string());
        if (reopened.persistent() && reopened.getInt("load") != 7) __builtin_trap();
    }
    fs::remove_all(dir, ec);
    return 0;
}
