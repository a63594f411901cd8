/*
 * Checks the two settings stores, one in memory and one on SQLite, through the interface they
 * share, and then the SQLite store's handling of its file. The shared cases are parameterized: a
 * factory builds the store for the fixture, so one test body runs against both kinds. The SQLite
 * cases mostly write through one store, let it close at the end of a scope, and open a second one
 * on the same directory to see what reached the disk. Raw SQLite calls, file copies and permission
 * changes set up states that the store would not produce itself, and captured log lines show how
 * it reported them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/settings_sqlite.h"
#include "engine/services/settings_store.h"
#include "support/test_support.h"

namespace mz {
namespace {
namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, which the before-and-after comparisons of database files
// depend on. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a store opens it on the next line.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows of the settings table as the file holds them, read behind the store's back.
std::vector<std::pair<std::string, std::string>> rawKeysAndTypes(const fs::path& db) {
    sqlite3* h = nullptr;
    // Stays empty if the open or the query fails, so such a failure shows up as a mismatch in the
    // caller's comparison.
    std::vector<std::pair<std::string, std::string>> rows;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT key, type FROM settings ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                // The length comes from SQLite and not from a terminating zero, so a key such as
                // "nul\0key" comes back with its 7 bytes and not as "nul".
                rows.emplace_back(std::string(k, static_cast<size_t>(sqlite3_column_bytes(st, 0))),
                                  reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            }
        }
        // Finalizing a null statement does nothing, so this also holds when the prepare failed.
        sqlite3_finalize(st);
    }
    // SQLite can hand out a handle even when the open fails, so the close stands outside the
    // success branch.
    sqlite3_close(h);
    return rows;
}

// Runs `check` in a child process that may not write what root could: the
// suite often runs as root, whom file modes do not stop. The child's
// failures come back as its exit status, with the reason on standard error.
bool passesAsAnUnprivilegedUser(const std::function<std::string()>& check) {
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. If either call fails the child exits with 3, which the parent counts as a
        // failure, so the check cannot pass with root's rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string failure = check();
        if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
        // _exit skips the exit handlers and stream flushing inherited from the parent, so the
        // child ends here without running the rest of the test program.
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    // A child killed by a signal has no exit status and counts as failed, as does one that exits
    // with anything but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Changes the file without going through a store. sqlite3_open creates a missing file, so this can
// also build a database from nothing. The void return type is what allows ASSERT_EQ here.
void execRaw(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// --- What every store does, run against both ------------------------------

struct StoreKind {
    const char* name;
    // Returns a new store owned by the caller; a kind that needs no file may ignore the directory.
    std::function<std::unique_ptr<SettingsStore>(const std::string& dir)> make;
};

class AnyStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // Some messages are logged once, so the record of what was already logged is cleared
        // first; otherwise the number of captured lines could depend on the tests that ran
        // earlier.
        resetLogOnce();
        store = GetParam().make(dir.str());
    }
    // Declared before the store, so it is destroyed after it: a database is closed while its
    // directory object still exists.
    test::TempDir dir;
    std::unique_ptr<SettingsStore> store;
};

// Covers both forms of the getters: with an explicit default, which comes back unchanged, and
// without one, where the results are false, 0 and the empty string.
TEST_P(AnyStoreTest, AbsentKeysGiveTheDefault) {
    EXPECT_EQ(store->get("isOnMain"), std::nullopt);
    EXPECT_FALSE(store->getBool("isOnMain"));
    EXPECT_TRUE(store->getBool("touchState", true));
    EXPECT_EQ(store->getInt("useCase", 2), 2);
    EXPECT_EQ(store->getInt("adData"), 0);
    EXPECT_EQ(store->getString("exitImagePath", "NULL"), "NULL");
    EXPECT_EQ(store->getString("rulesExitMetaResponce"), "");
}

TEST_P(AnyStoreTest, KeysAreCaseSensitiveAndAWriteMayChangeTheType) {
    store->setBool("soundState", true);
    EXPECT_EQ(store->get("SoundState"), std::nullopt);
    store->setInt("soundState", 3);
    EXPECT_EQ(store->get("soundState"), SettingValue(3));
    store->setString("soundState", "on");
    EXPECT_EQ(store->get("soundState"), SettingValue(std::string("on")));
}

// Of the four reads, three ask for the wrong type but just two lines are expected: the first bool
// read logs, the second repeats the same key and type and stays silent, and the string read logs
// again. The int read matches the stored type and returns 50.
TEST_P(AnyStoreTest, ReadingAnotherTypeGivesTheDefaultAndLogsOnce) {
    store->setInt("adData", 50);
    LogCapture capture;
    EXPECT_TRUE(store->getBool("adData", true));
    EXPECT_FALSE(store->getBool("adData", false));
    EXPECT_EQ(store->getString("adData", "d"), "d");
    EXPECT_EQ(store->getInt("adData"), 50);
    ASSERT_EQ(capture.lines().size(), 2u) << "one line per key and wrong type";
    EXPECT_EQ(capture.lines()[0], "settings: \"adData\" holds int, read as bool; using the default");
}

TEST_P(AnyStoreTest, ObserverSeesEveryWriteInOrderWithItsType) {
    std::vector<std::pair<std::string, SettingValue>> seen;
    store->setWriteObserver([&](const std::string& k, const SettingValue& v) { seen.emplace_back(k, v); });
    store->setBool("scaleY", false);
    store->setInt("load", 5);
    store->setString("rulesMetaResponce", "NULL");
    store->setInt("load", 5); // the same value again is still a write
    // Removing the observer ends the use of the local vector it captures by reference; the store
    // belongs to the fixture and outlives that vector. The write that follows must leave no entry.
    store->setWriteObserver(nullptr);
    store->setBool("ignored", true);
    const std::vector<std::pair<std::string, SettingValue>> expected = {
        {"scaleY", false}, {"load", 5}, {"rulesMetaResponce", std::string("NULL")}, {"load", 5}};
    EXPECT_EQ(seen, expected);
}

// The last argument turns the kind's name into the test's suffix, so a failure tells which store
// it came from. GoogleTest accepts just letters, digits and underscores there, which limits what a
// kind may be called.
INSTANTIATE_TEST_SUITE_P(
    Stores, AnyStoreTest,
    ::testing::Values(StoreKind{"InMemory", [](const std::string&) -> std::unique_ptr<SettingsStore> {
                                    return std::make_unique<InMemorySettingsStore>();
                                }},
                      StoreKind{"Sqlite", [](const std::string& dir) -> std::unique_ptr<SettingsStore> {
                                    return std::make_unique<SqliteSettingsStore>(dir);
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& param) { return std::string(param.param.name); });

// --- The database file ------------------------------------------------------

class SqliteStoreTest : public ::testing::Test {
protected:
    // No store is opened here, because many of these tests must prepare the file or its directory
    // before the first open.
    void SetUp() override { resetLogOnce(); }
    fs::path db() const { return dir.path() / "settings.sqlite"; }
    test::TempDir dir;
};

// The values sit at the edges of each type: both int limits, an empty string, the text "NULL",
// multi-byte characters, and a string with a zero byte inside, whose length 3 is given because the
// literal alone would end after "a". They are compared once in the writing store and again after a
// reopen, where they must come from the file.
TEST_F(SqliteStoreTest, EveryTypeRoundTripsAndPersistsAcrossReopen) {
    const std::vector<std::pair<std::string, SettingValue>> values = {
        {"soundState", true},
        {"scaleY", false},
        {"adData", 0},
        {"negative", -7},
        {"max", INT_MAX},
        {"min", INT_MIN},
        {"empty", std::string()},
        {"rulesMetaResponce", std::string("NULL")},
        {"unicode", std::string("Pizza \xc3\xa0 la cr\xc3\xa8me \xf0\x9f\x8d\x95")},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'x')},
    };
    {
        SqliteSettingsStore store(dir.str());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.path(), db().string());
        for (const auto& [k, v] : values) store.set(k, v);
        store.set("literal", "text"); // a string literal must not turn into a bool
        for (const auto& [k, v] : values) EXPECT_EQ(store.get(k), v) << k;
    }
    SqliteSettingsStore reopened(dir.str());
    for (const auto& [k, v] : values) EXPECT_EQ(reopened.get(k), v) << k;
    EXPECT_EQ(reopened.get("literal"), SettingValue(std::string("text")));
    // The default 1 differs from the stored value, so a read that fell back to it would be
    // noticed.
    EXPECT_EQ(reopened.getInt("min", 1), INT_MIN);
    EXPECT_TRUE(reopened.getBool("soundState"));
}

TEST_F(SqliteStoreTest, AWriteIsCommittedWhenItReturns) {
    SqliteSettingsStore writer(dir.str());
    writer.setInt("load", 9);
    // A second connection sees it while the first is still open.
    SqliteSettingsStore reader(dir.str());
    EXPECT_EQ(reader.getInt("load"), 9);

    // The journal mode is asked for over a plain connection, which sets nothing itself. WAL mode
    // is recorded in the database file, so the answer reflects what the store chose.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// In WAL mode a commit appends to the "-wal" file, so its size serves as a write counter. Twenty
// repeats of the stored value must leave it unchanged, while one different value must make it
// grow.
TEST_F(SqliteStoreTest, AValueWrittenAgainUnchangedCostsNoWrite) {
    SqliteSettingsStore store(dir.str());
    store.setBool("touchState", true);
    const fs::path wal = db().string() + "-wal";
    const auto size = fs::file_size(wal);
    for (int i = 0; i < 20; ++i) store.setBool("touchState", true);
    EXPECT_EQ(fs::file_size(wal), size);
    store.setBool("touchState", false);
    EXPECT_GT(fs::file_size(wal), size);
    SqliteSettingsStore reader(dir.str());
    EXPECT_FALSE(reader.getBool("touchState", true));
}

// Leaving out an unchanged write is right only while the file still holds what the store
// remembers. Here a remembers "X", b replaces it with "B", and a sets "X" again: comparing with
// the memory alone would skip that write and leave "B" in the file.
TEST_F(SqliteStoreTest, AnotherGamesWriteDoesNotSwallowAValueThisGameBelievesStored) {
    SqliteSettingsStore a(dir.str());
    a.setString("shared", "X");
    a.setBool("touchState", true);
    {
        SqliteSettingsStore b(dir.str());
        b.setString("shared", "B");
        b.setBool("touchState", false);
    }
    // A sets what it set before; the file holds B's values, so both are written.
    a.setString("shared", "X");
    a.setBool("touchState", true);
    {
        SqliteSettingsStore reader(dir.str());
        EXPECT_EQ(reader.getString("shared"), "X");
        EXPECT_TRUE(reader.getBool("touchState"));
    }
    // With no other writer since, the saving holds again.
    const fs::path wal = db().string() + "-wal";
    const auto size = fs::file_size(wal);
    a.setString("shared", "X");
    EXPECT_EQ(fs::file_size(wal), size);
}

TEST_F(SqliteStoreTest, KeysWithSqlCharactersAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE settings; --", "x' OR '1'='1", "a\"b", "?1", "%s%n", "key with spaces", "",
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", "back\\slash", std::string("nul\0key", 7),
    };
    {
        SqliteSettingsStore store(dir.str());
        // The index is the value, so two keys mixed up or merged would give a wrong number on
        // reading, not just a missing entry.
        for (size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], static_cast<int>(i));
    }
    SqliteSettingsStore reopened(dir.str());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(reopened.get(keys[i]), SettingValue(static_cast<int>(i)));

    auto rows = rawKeysAndTypes(db());
    std::vector<std::string> stored;
    for (const auto& [k, type] : rows) {
        stored.push_back(k);
        EXPECT_EQ(type, "int");
    }
    std::vector<std::string> expected = keys;
    // SQLite orders text by its bytes by default and std::string compares bytes as unsigned, so
    // both lists come out in the same order, including the empty key and the non-ASCII one.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected) << "exactly the keys written, byte for byte";
}

TEST_F(SqliteStoreTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    std::mt19937 rng(1234); // fixed seed: the same garbage every run
    std::string garbage(8192, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    // The third case begins with the 16 bytes that mark an SQLite file, counting the closing zero.
    // A look at the signature alone would accept it, so the damage has to be found in what
    // follows.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"random bytes", garbage},
        {"short text", "this is not a database\n"},
        {"a database header over garbage", std::string("SQLite format 3\0", 16) + garbage},
        // A store is never empty once opened: an empty file lost its contents.
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory per case keeps the copies apart, so the expected name ends in "-1" each
        // time.
        test::TempDir here;
        const fs::path file = here.path() / "settings.sqlite";
        writeFile(file, c.bytes);

        // Starts before the store is built, because the messages about the damage come from its
        // constructor.
        LogCapture capture;
        {
            SqliteSettingsStore store(here.str());
            EXPECT_TRUE(store.persistent());
            EXPECT_TRUE(capture.contains("settings: " + file.string() + " was damaged"));
            EXPECT_TRUE(capture.contains("moved it aside to " + file.string() + ".damaged-1"));
            EXPECT_EQ(store.get("soundState"), std::nullopt);
            store.setBool("soundState", true);
        }
        EXPECT_EQ(readFile(file.string() + ".damaged-1"), c.bytes) << "the damaged file is kept as it was";
        SqliteSettingsStore reopened(here.str());
        EXPECT_TRUE(reopened.getBool("soundState"));
    }
}

TEST_F(SqliteStoreTest, DamagedPagesAreFoundAndEachDamagedCopyGetsItsOwnName) {
    {
        SqliteSettingsStore store(dir.str());
        // 300 values of 200 characters make about 60,000 bytes, well over the three pages of 4096
        // that the size check below asks for. The scope then closes the store, which moves the
        // journal's contents into the main file before it is read.
        for (int i = 0; i < 300; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
    }
    std::string bytes = readFile(db());
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // The first page, with the file header and the table definition, stays intact, so the damage
    // lies where the rows are. A step of 7 bytes hits each later page several hundred times.
    for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5); // every page but the first
    writeFile(db(), bytes);
    // Takes the first free name in advance: the new copy must become "-2" and leave this one's
    // contents alone.
    writeFile(dir.path() / "settings.sqlite.damaged-1", "an earlier one");

    LogCapture capture;
    SqliteSettingsStore store(dir.str());
    EXPECT_TRUE(capture.contains("was damaged")) << (capture.lines().empty() ? "" : capture.lines()[0]);
    EXPECT_TRUE(fs::exists(dir.path() / "settings.sqlite.damaged-2"));
    EXPECT_EQ(readFile(dir.path() / "settings.sqlite.damaged-1"), "an earlier one");
    EXPECT_EQ(store.get("key0"), std::nullopt);
    EXPECT_TRUE(store.persistent());
}

TEST_F(SqliteStoreTest, AStoreLockedByAnotherProcessWaitsOnceThenKeepsValuesInMemory) {
    { SqliteSettingsStore first(dir.str()); first.setInt("load", 1); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // In WAL mode this lock keeps out other writers but not readers, so the store below can still
    // open and load the file, and it is the writes that fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        SqliteSettingsStore store(dir.str());
        // Starts after the store is open, so the single line counted below comes from the five
        // writes. They set 10 to 14, and the last one is what the store must return.
        LogCapture capture;
        for (int i = 0; i < 5; ++i) store.setInt("load", 10 + i);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.getInt("load"), 14);  // the run goes on with what it wrote
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find("locked"), std::string::npos) << capture.lines()[0];
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The next start tries the file again.
    SqliteSettingsStore next(dir.str());
    EXPECT_TRUE(next.persistent());
    // The value from before the lock: 10 to 14 stayed in the memory of the store that is now gone.
    EXPECT_EQ(next.getInt("load"), 1);
    next.setInt("load", 2);
    EXPECT_TRUE(next.persistent());
}

TEST_F(SqliteStoreTest, WithNoUsableDirectoryTheStoreKeepsValuesInMemory) {
    // A plain file in the directory's place fails for root as well, so this case needs no change
    // of user.
    writeFile(dir.path() / "not-a-dir", "x"); // a file where the directory should be
    LogCapture capture;
    SqliteSettingsStore store((dir.path() / "not-a-dir").string());
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(capture.contains("keeping settings in memory for this run"));
    store.setInt("load", 4);
    EXPECT_EQ(store.getInt("load"), 4);
    EXPECT_EQ(readFile(dir.path() / "not-a-dir"), "x");
}

TEST_F(SqliteStoreTest, AReadOnlyStoreGivesItsValuesAndKeepsChangesInMemory) {
    struct Case {
        const char* what;
        fs::perms dirMode;
        fs::perms fileMode;
        bool killedWriter; // the journal of a game that never closed the file lies beside it
    };
    const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // A directory needs the execute bit for the files in it to be reached; read permission alone
    // would hide the database instead of making it read-only.
    const fs::perms rx = ro | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only file in a writable directory", fs::perms::all, ro, false},
        {"read-only directory", rx, fs::perms::all, false},
        {"read-only directory and file", rx, ro, false},
        {"read-only directory after a killed game", rx, ro, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir root;
        const fs::path data = root.path() / "data";
        const fs::path file = data / "settings.sqlite";
        fs::create_directories(data);
        auto writer = std::make_unique<SqliteSettingsStore>(data.string());
        writer->setBool("captions", true);
        writer->setInt("load", 3);
        // Closing the writer moves the journal into the main file, so the database alone holds the
        // values. In the last case the writer stays open and its files are copied as they are,
        // which gives the state a killed process leaves behind.
        if (!c.killedWriter) writer.reset();
        std::unique_ptr<test::TempDir> copy;
        fs::path storeDir = data;
        if (c.killedWriter) {
            // The writer still has the file open: its journal holds the values.
            copy = std::make_unique<test::TempDir>();
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::copy_file(file.string() + suffix, copy->path() / (std::string("settings.sqlite") + suffix));
            storeDir = copy->path();
            ASSERT_TRUE(fs::exists(storeDir / "settings.sqlite-wal"));
        }
        // The check runs under another user id, which must be able to pass through the parent
        // directory to reach the store.
        fs::permissions(root.path(), fs::perms::all);
        if (copy) fs::permissions(copy->path(), fs::perms::all);
        for (const auto& e : fs::directory_iterator(storeDir)) fs::permissions(e.path(), c.fileMode);
        fs::permissions(storeDir, c.dirMode);
        // Taken before the check, to show afterwards that neither opening the store nor changing a
        // value altered the file.
        const std::string bytes = readFile(storeDir / "settings.sqlite");

        // The check reports by returning text, because a failed expectation in the child process
        // would not reach the parent's test result. An empty string means that it passed.
        EXPECT_TRUE(passesAsAnUnprivilegedUser([&]() -> std::string {
            LogCapture capture;
            SqliteSettingsStore store(storeDir.string());
            if (!store.getBool("captions") || store.getInt("load") != 3) return "the stored values were not read";
            if (store.persistent()) return "a read-only store claims to keep its changes";
            store.setInt("load", 4);
            if (store.getInt("load") != 4) return "a change does not hold for the run";
            const std::vector<std::string> expected = {"settings: " + (storeDir / "settings.sqlite").string() +
                                                       " is read-only; using its values, but changes will not be kept"};
            // Comparing the whole list also proves that the later setInt adds no second message.
            if (capture.lines() != expected)
                return "log: " + (capture.lines().empty() ? std::string("nothing") : capture.lines()[0]);
            return {};
        }));
        // Write permission on a directory is needed to remove the files in it, so it is given back
        // before the temporary directories go out of scope.
        fs::permissions(storeDir, fs::perms::all);
        EXPECT_EQ(readFile(storeDir / "settings.sqlite"), bytes);
    }
}

TEST_F(SqliteStoreTest, ATableWithoutAKeyGivesTheNewestValueAndGetsItsKeyOnce) {
    // As an older game or a hand-made file has it: every write appended a row.
    execRaw(db(), "CREATE TABLE settings (key TEXT, type TEXT, value);"
                  "INSERT INTO settings VALUES ('load', 'int', 1), ('captions', 'bool', 0), ('load', 'int', 2),"
                  "('captions', 'bool', 1), ('name', 'string', 'old'), ('name', 'string', 'new')");
    {
        LogCapture capture;
        SqliteSettingsStore store(dir.str());
        EXPECT_TRUE(store.persistent());
        // The later of two rows wins: 'load' has 1 then 2, 'captions' 0 then 1, 'name' "old" then
        // "new".
        EXPECT_EQ(store.getInt("load"), 2);
        EXPECT_TRUE(store.getBool("captions"));
        EXPECT_EQ(store.getString("name"), "new");
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"settings: " + db().string() +
                                                            " had no key on its table; kept the newest value of each key"});
        store.setInt("load", 7);
    }
    // Six rows have become three, one per key, and the write of 7 replaced the row for 'load'
    // instead of appending another.
    EXPECT_EQ(rawKeysAndTypes(db()), (std::vector<std::pair<std::string, std::string>>{
                                         {"captions", "bool"}, {"load", "int"}, {"name", "string"}}));
    LogCapture capture;
    SqliteSettingsStore reopened(dir.str());
    EXPECT_EQ(reopened.getInt("load"), 7);
    EXPECT_EQ(reopened.getString("name"), "new");
    // The message is evaluated just when the expectation fails, that is when there is at least one
    // line, so indexing the list is valid here.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
}

TEST_F(SqliteStoreTest, UnreadableRowsAreSkippedAndTheRestLoads) {
    { SqliteSettingsStore store(dir.str()); store.setInt("load", 5); }
    // Each row is unreadable for its own reason: 'float' is not a type the store reads, 9999999999
    // is above INT_MAX (2147483647), and 7 is neither 0 nor 1 for a bool.
    execRaw(db(), "INSERT INTO settings VALUES ('weird', 'float', 1.5), ('big', 'int', 9999999999), "
                  "('flag', 'bool', 7)");
    LogCapture capture;
    SqliteSettingsStore store(dir.str());
    EXPECT_EQ(store.getInt("load"), 5);
    for (const char* key : {"weird", "big", "flag"}) {
        EXPECT_EQ(store.get(key), std::nullopt) << key;
        EXPECT_TRUE(capture.contains(std::string("ignoring the unreadable entry \"") + key + "\"")) << key;
    }
    store.setBool("flag", true); // a write repairs the row
    SqliteSettingsStore reopened(dir.str());
    EXPECT_TRUE(reopened.getBool("flag"));
}

TEST_F(SqliteStoreTest, OpensInTheWritableDirectory) {
    FileUtils files(dir.str());
    ASSERT_TRUE(files.setWritablePath((dir.path() / "data").string()));
    const auto store = SqliteSettingsStore::inWritableDir(files);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->path(), (dir.path() / "data/settings.sqlite").string());

    LogCapture capture;
    // From "data" this name leads to the parent directory. The caller still gets a usable store,
    // but one that keeps its values in memory, and the last check confirms that no file appeared
    // in the parent.
    const auto refused = SqliteSettingsStore::inWritableDir(files, "../settings.sqlite");
    EXPECT_FALSE(refused->persistent());
    EXPECT_TRUE(capture.contains("keeping settings in memory"));
    EXPECT_FALSE(fs::exists(dir.path() / "settings.sqlite"));
}

} // namespace
} // namespace mz
