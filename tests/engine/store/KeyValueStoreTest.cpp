/*
 * Drives KeyValueStore through its public calls and checks the outcome on two sides: in memory
 * through Entries and the getters, and in the SQLite file through ReadDisk, which opens its own
 * connection. Time comes from a FakeClock moved by hand, so the write-behind window is tested
 * without sleeping. The table-driven file tests give each case a fresh TempFolder, so no case sees
 * another's leftovers. The folder and the clock are declared before the store because locals die
 * in reverse order, and the store's destructor may still write.
 */
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "StoreTestFiles.h"

namespace eng {
namespace {

using test::ReadDisk;
using test::TempFolder;
using Disk = std::map<std::string, StoreValue>;
using Entries = std::vector<std::pair<std::string, StoreValue>>;

// Callers that catch std::runtime_error must also catch a refused save file, so the base class is
// part of the contract.
static_assert(std::is_base_of_v<std::runtime_error, StoreError>);

// The function returned by Fn captures this, so the FakeClock must stay at its address and outlive
// the store that was given it. Assigning now is then visible to the store at its next reading.
struct FakeClock {
    double now = 0.0;
    KeyValueStore::Clock Fn() {
        return [this] { return now; };
    }
};

// Picks the setter from the kind the variant holds, so a table of mixed values can be replayed in
// a loop. A value that is neither kind would make std::get throw.
void Put(KeyValueStore& store, const std::string& key, const StoreValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        store.SetInt(key, *number);
    } else {
        store.SetString(key, std::get<std::string>(value));
    }
}

// A std::map iterates in ascending key order, so comparing with this also pins the order in which
// Entries returns its pairs.
Entries Sorted(const Disk& values) { return Entries(values.begin(), values.end()); }

// The one table of a save, as the game makes it.
constexpr const char* kGameSchema =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
    "CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID";

// Builds a database without going through the store. The ASSERT macros return from this helper
// only, so the calling test runs on after a failure here.
void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and the connection is closed before the
    // result is asserted, so a failing statement leaves nothing open.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

TEST(KeyValueStorePersistence, ValuesAndKindsSurviveReopen) {
    TempFolder folder;
    // None of these parent folders exist yet, so Open has to create the whole chain.
    const std::string path = folder.File("not/yet/there/progress.db");
    const Disk values = {
        {"zero", 0},
        {"minus one", -1},
        {"min", INT32_MIN},
        {"max", INT32_MAX},
        {"coins", 1234567},
        {"empty", std::string()},
        {"name", std::string("Chez Nous")},
        {"utf8", std::string("cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e \xf0\x9f\x8d\xb0")},
        {"embedded nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'x')},
        {"", std::string("the empty key")},
        {"was int", std::string("now text")},
        {"was text", 7},
    };
    {
        auto store = KeyValueStore::Open(path);
        // Both keys first get the opposite kind of the one in the table. The loop below then has
        // to replace the kind as well as the value, and no trace of the old kind may come back
        // after the reopen.
        store->SetInt("was int", 5);
        store->SetString("was text", "text first");
        for (const auto& [key, value] : values) Put(*store, key, value);
        EXPECT_EQ(store->Entries(), Sorted(values));
    }  // the destructor flushes

    auto reopened = KeyValueStore::Open(path);
    EXPECT_EQ(reopened->Entries(), Sorted(values));
    EXPECT_EQ(reopened->GetInt("min", 0), INT32_MIN);
    // The length 3 is given explicitly because a plain literal would end at the NUL and compare as
    // "a".
    EXPECT_EQ(reopened->GetString("embedded nul"), std::string("a\0b", 3));
    // Reading a key as the other kind gives the default, as does a missing key.
    EXPECT_EQ(reopened->GetInt("was int", -9), -9);
    // The key now holds text, so this read returns the fallback only if "was text" is really an
    // integer: its last value was 7.
    EXPECT_EQ(reopened->GetString("was text", "fallback"), "fallback");
    EXPECT_EQ(reopened->GetInt("missing", 42), 42);
    EXPECT_EQ(reopened->GetString("missing", "none"), "none");
}

TEST(KeyValueStorePersistence, EmptyTextIsAKey) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    // The owning pointer is a temporary, so the store is destroyed, and thereby flushed, at the
    // end of this statement. The file is complete before the next Open.
    KeyValueStore::Open(path)->SetString("motto", "");

    auto store = KeyValueStore::Open(path);
    EXPECT_TRUE(store->HasKey("motto"));
    // Stored empty text must stay distinct from a missing key: the fallback may appear only after
    // DeleteKey.
    EXPECT_EQ(store->GetString("motto", "fallback"), "");
    EXPECT_FALSE(store->HasKey("other"));
    store->DeleteKey("motto");
    EXPECT_FALSE(store->HasKey("motto"));
    EXPECT_EQ(store->GetString("motto", "fallback"), "fallback");
}

// The window is counted from the first unsaved change. The change at 0 makes the batch due at 0.5,
// so the ones at 0.3 go out with it instead of moving the write to 0.8.
TEST(KeyValueStoreWriteBehind, TickWritesOneWindowAfterTheFirstChange) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    FakeClock clock;
    auto store = KeyValueStore::Open(path, clock.Fn());

    store->SetInt("a", 1);
    EXPECT_TRUE(store->HasPendingChanges());
    // ReadDisk throws if the file or its kv table is missing, so an empty result also shows that
    // Open has already created both.
    EXPECT_EQ(ReadDisk(path), Disk{});
    clock.now = 0.3;  // later changes join the batch without postponing it
    store->SetInt("a", 2);
    store->SetString("b", "x");
    clock.now = 0.49;
    store->Tick();
    EXPECT_EQ(ReadDisk(path), Disk{});

    clock.now = 0.5;
    store->Tick();
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 2}, {"b", "x"}}));
    EXPECT_FALSE(store->HasPendingChanges());

    // The next window opens with the next change, not with the last write.
    clock.now = 2.0;
    store->SetInt("a", 3);
    clock.now = 2.45;
    store->Tick();
    // A window counted from the write at 0.5 would have ended at 1.0, and this Tick would have
    // saved the 3. Counted from the change at 2.0 it is due at 2.5, so the old value must still be
    // there.
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 2}, {"b", "x"}}));
    clock.now = 2.5;
    store->Tick();
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 3}, {"b", "x"}}));
}

// The clock stays at 0 throughout, so whatever reaches the file gets there through Flush and not
// through an elapsed window.
TEST(KeyValueStoreWriteBehind, FlushWritesAtOnceAndUnchangedSetsCostNothing) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    FakeClock clock;
    auto store = KeyValueStore::Open(path, clock.Fn());

    store->SetInt("a", 1);
    store->SetString("b", "x");
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 1}, {"b", "x"}}));
    EXPECT_FALSE(store->HasPendingChanges());

    // Setting a key to the value and kind it already has must not open a batch, otherwise code
    // that sets the same value repeatedly would keep causing writes.
    store->SetInt("a", 1);
    store->SetString("b", "x");
    EXPECT_FALSE(store->HasPendingChanges());
    store->SetString("a", "1");  // same digits, other kind: a real change
    EXPECT_TRUE(store->HasPendingChanges());
}

// The change runs on a store whose file already holds the seed rows. The expected rows must appear
// in memory at once and on disk after the window.
struct DeletionCase {
    const char* name;
    std::function<void(KeyValueStore&)> change;
    Disk expected;
};

// Deletions are queued like sets, so their order relative to sets in the same batch matters. Each
// case is checked in memory, on disk before and after the write, and once more through a fresh
// Open.
TEST(KeyValueStoreWriteBehind, DeletionsReachTheFileAsInMemory) {
    const Disk seed = {{"a", 1}, {"b", "x"}, {"c", 3}};
    const DeletionCase cases[] = {
        {"delete one key", [](KeyValueStore& s) { s.DeleteKey("a"); }, {{"b", "x"}, {"c", 3}}},
        {"delete all", [](KeyValueStore& s) { s.DeleteAll(); }, {}},
        {"delete all then set",
         [](KeyValueStore& s) {
             s.DeleteAll();
             s.SetInt("a", 9);
         },
         {{"a", 9}}},
        {"unflushed set, delete all, set",
         [](KeyValueStore& s) {
             // This set never reaches the file before DeleteAll, so the pending entry itself has
             // to be dropped. If it stayed queued, z would turn up on disk beside y.
             s.SetInt("z", 1);
             s.DeleteAll();
             s.SetString("y", "k");
         },
         {{"y", "k"}}},
        {"delete all, set, delete it",
         [](KeyValueStore& s) {
             // The delete has to cancel a set made after DeleteAll without cancelling DeleteAll
             // itself: the seed rows must go and d must not appear.
             s.DeleteAll();
             s.SetInt("d", 1);
             s.DeleteKey("d");
         },
         {}},
        {"delete then set again",
         [](KeyValueStore& s) {
             // The set must win over the earlier delete of the same key, and the row also changes
             // kind, from the text x to the integer 5.
             s.DeleteKey("b");
             s.SetInt("b", 5);
         },
         {{"a", 1}, {"b", 5}, {"c", 3}}},
    };
    for (const DeletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("progress.db");
        FakeClock clock;
        auto store = KeyValueStore::Open(path, clock.Fn());
        for (const auto& [key, value] : seed) Put(*store, key, value);
        // The seed must be on disk before the change, or the later check that the file still holds
        // it would prove nothing.
        ASSERT_TRUE(store->Flush());

        c.change(*store);
        EXPECT_EQ(store->Entries(), Sorted(c.expected));
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(ReadDisk(path), seed);  // written behind like sets
        // The change was made at time 0, so this is the exact moment the batch falls due.
        clock.now = KeyValueStore::kWriteBehindSeconds;
        store->Tick();
        EXPECT_EQ(ReadDisk(path), c.expected);
        // Closing first makes the next Open read the rows from the file, which tests loading as
        // well as writing.
        store.reset();
        EXPECT_EQ(KeyValueStore::Open(path)->Entries(), Sorted(c.expected));
    }
}

// The make function puts the file or folder at the given path, and cause is a fragment that the
// error text must contain.
struct RefusedCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* cause;
};

// Produces a file that still starts like a valid SQLite database but is broken further in, so
// reading the header alone does not reveal the damage.
void MakeDamagedStore(const std::string& path) {
    {
        // The inner scope closes the store, so the 400 rows of 300 characters, about 120000 bytes
        // of text, are in the file before its bytes are read.
        auto store = KeyValueStore::Open(path);
        for (int i = 0; i < 400; ++i) store->SetString("dish " + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    std::string bytes = test::ReadBytes(path);
    // The highest byte overwritten below is 6 * 4096 + 1499 = 26075, so this size check keeps the
    // indexing inside the string.
    ASSERT_GT(bytes.size(), 40000u);
    // Scribble over the middle of a few b-tree pages.
    for (size_t offset = 3 * 4096; offset < 7 * 4096; offset += 4096) {
        // With 4096-byte pages this hits the fourth to seventh page. It starts 100 bytes into
        // each, so the page headers survive and the damage lies in the content. XOR with the index
        // makes the bytes vary.
        for (size_t i = 100; i < 1500; ++i) bytes[offset + i] = static_cast<char>(0xA5 ^ i);
    }
    test::WriteBytes(path, bytes);
}

// A refusal must name the file and the cause on a single line and must leave the folder byte for
// byte as it was. The cases run from files that are no database at all to valid databases whose
// schema or rows differ from what the game writes.
TEST(KeyValueStoreOpen, UnusableFilesAreRefusedAndLeftUntouched) {
    const RefusedCase cases[] = {
        {"random bytes",
         [](const std::string& path) {
             // The fixed seed yields the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(1234);
             std::string bytes(8192, '\0');
             for (char& byte : bytes) byte = static_cast<char>(random());
             test::WriteBytes(path, bytes);
         },
         "is not readable: file is not a database"},
        {"text file",
         [](const std::string& path) { test::WriteBytes(path, "coins=120\nlevel=3\n"); },
         "is not readable: file is not a database"},
        {"damaged database", MakeDamagedStore, "is damaged"},
        {"another program's database",
         [](const std::string& path) { ExecSql(path, "CREATE TABLE recipes(name TEXT); INSERT INTO recipes VALUES('soup')"); },
         "is not a progress file"},
        {"kv table of another shape",
         [](const std::string& path) { ExecSql(path, "CREATE TABLE kv(k TEXT, v BLOB); INSERT INTO kv VALUES('a', x'00')"); },
         "is not a progress file: table kv is not the game's"},
        {"integer out of range",
         [](const std::string& path) {
             // SQLite integers hold 64 bits, so 5000000000 passes the schema and its CHECK
             // although it exceeds the int32 limit of 2147483647. The valid row beside it shows
             // that the message picks out the offending key.
             ExecSql(path, std::string(kGameSchema) + "; INSERT INTO kv VALUES('fine', 1, NULL), ('big', 5000000000, NULL)");
         },
         "holds a malformed entry for key 'big'"},
        {"row with both kinds",
         [](const std::string& path) {
             ExecSql(path, "PRAGMA ignore_check_constraints = 1;" + std::string(kGameSchema) +
                               "; INSERT INTO kv VALUES('both', 1, 'x')");
         },
         "is damaged: CHECK constraint failed in kv"},
        // Files made to do harm through the game's own writes: each is refused before any.
        {"hidden generated column",
         [](const std::string& path) {
             ExecSql(path,
                     "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
                     "g BLOB GENERATED ALWAYS AS (zeroblob(100000000)) STORED) WITHOUT ROWID");
         },
         "is not a progress file: table kv is not the game's"},
        {"unique index on the values",
         [](const std::string& path) { ExecSql(path, std::string(kGameSchema) + "; CREATE UNIQUE INDEX u ON kv(ival)"); },
         "is not a progress file: it holds index u"},
        {"trigger that aborts every insert",
         [](const std::string& path) {
             // WAL mode is recorded in the database file, and opening such a file normally can
             // create -wal and -shm files beside it. The folder comparison at the end therefore
             // also covers how Open looks at the file.
             ExecSql(path, "PRAGMA journal_mode = WAL;" + std::string(kGameSchema) +
                               "; INSERT INTO kv VALUES('money', 70, NULL);"
                               "CREATE TRIGGER t BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         "is not a progress file: it holds trigger t"},
        {"trigger with a slow query and its table",
         [](const std::string& path) {
             // Here each insert into kv would make the trigger count to 3000000. Two foreign
             // objects exist, and the expected message names the table junk rather than the
             // trigger.
             ExecSql(path, "PRAGMA journal_mode = WAL;" + std::string(kGameSchema) +
                               "; CREATE TABLE junk(x); CREATE TRIGGER t AFTER INSERT ON kv BEGIN INSERT INTO junk "
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000000) "
                               "SELECT count(*) FROM c; END");
         },
         "is not a progress file: it holds table junk"},
        {"view named kv",
         [](const std::string& path) { ExecSql(path, "CREATE VIEW kv AS SELECT 'money' AS key, 5 AS ival, NULL AS sval"); },
         "is not a progress file: it holds view kv"},
        {"kv table without its check",
         [](const std::string& path) { ExecSql(path, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT) WITHOUT ROWID"); },
         "is not a progress file: table kv is not the game's"},
        {"directory in its place",
         [](const std::string& path) {
             // The file inside shows that the folder is neither replaced nor emptied.
             std::filesystem::create_directory(path);
             test::WriteBytes(path + "/keep.txt", "mine");
         },
         "is not readable: it is a directory"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("progress.db");
        c.make(path);
        // Taken after the case has built its file, so any difference later comes from Open. The
        // maps are compared inside EXPECT_TRUE, which keeps raw file bytes out of the failure
        // output.
        const auto before = test::Snapshot(folder.Path());

        std::string message;
        try {
            KeyValueStore::Open(path);
            // ADD_FAILURE records the failure without throwing, so the catch block is skipped and
            // the message stays empty for the checks below.
            ADD_FAILURE() << "Open accepted the file";
        } catch (const StoreError& error) {
            message = error.what();
        }
        // The trailing space makes sure the path is given in full and is followed by the cause.
        EXPECT_NE(message.find("save file " + path + " "), std::string::npos) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        EXPECT_NE(message.find("it was left untouched"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Nothing changed, and nothing (journal, WAL, new file) appeared beside it.
        EXPECT_TRUE(test::Snapshot(folder.Path()) == before);
    }
}

TEST(KeyValueStoreOpen, FilesWeMayNotUseAreRefused) {
    // Permission bits do not stop root, so Open would succeed there and the cases would fail for
    // the wrong reason.
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes any file";
    const std::pair<mode_t, const char*> cases[] = {
        {0, "is not readable: Permission denied"},
        {0444, "is not writable: it is read-only"},
    };
    for (const auto& [mode, cause] : cases) {
        SCOPED_TRACE(cause);
        TempFolder folder;
        const std::string path = folder.File("progress.db");
        KeyValueStore::Open(path)->SetInt("a", 1);
        // The bytes are read before the mode changes because with mode 0 ReadBytes could not open
        // the file and would return an empty string.
        const std::string bytes = test::ReadBytes(path);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        try {
            KeyValueStore::Open(path);
            ADD_FAILURE() << "Open accepted the file";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(path + " " + cause), std::string::npos) << error.what();
        }
        // Access has to be restored before the contents can be compared and the store opened
        // again.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(test::ReadBytes(path), bytes);
        EXPECT_EQ(KeyValueStore::Open(path)->GetInt("a"), 1);
    }
}

TEST(KeyValueStoreOpen, AFileAnotherWriterHoldsIsRefusedAtOpen) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    KeyValueStore::Open(path)->SetInt("a", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE claims the write lock without changing a row. Other connections can still
    // read, so Open notices the problem only if it tries for write access itself.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string bytes = test::ReadBytes(path);
    try {
        KeyValueStore::Open(path);
        ADD_FAILURE() << "Open accepted a file it could never save to";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find(path + " cannot be written: database is locked"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(test::ReadBytes(path), bytes);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once the lock is gone the same file opens normally, so the refusal left no lasting mark.
    EXPECT_EQ(KeyValueStore::Open(path)->GetInt("a"), 1);
}

// SQLite keeps the text of a CREATE TABLE statement as it was typed. This one differs from
// kGameSchema in whitespace alone, by line breaks, a tab and a double space, so the schema
// comparison must not depend on spacing.
TEST(KeyValueStoreOpen, TheGamesTableWrittenOverSeveralLinesIsAccepted) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    ExecSql(path,
            "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL,\n  ival INTEGER, sval TEXT,\n\t"
            "CHECK ((ival IS NULL) <> (sval IS NULL)))  WITHOUT ROWID; INSERT INTO kv VALUES('money', 340, NULL)");
    EXPECT_EQ(KeyValueStore::Open(path)->GetInt("money"), 340);
}

// SQLite treats a file of zero bytes as an empty database, so it is accepted, unlike the short
// text file that is refused above.
TEST(KeyValueStoreOpen, EmptyFileIsAFreshStore) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    test::WriteBytes(path, "");
    KeyValueStore::Open(path)->SetInt("a", 1);
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 1}}));
}

// A failed write keeps the batch, calls the handler once per run of failures, and sets the next
// attempt one window after the failed one. Both Tick and Flush count as attempts.
TEST(KeyValueStoreWriteFailure, LockedFileKeepsChangesReportsOnceAndRetries) {
    TempFolder folder;
    const std::string path = folder.File("progress.db");
    FakeClock clock;
    auto store = KeyValueStore::Open(path, clock.Fn());
    std::vector<std::string> reports;
    store->SetErrorHandler([&reports](const std::string& line) { reports.push_back(line); });
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Flush());

    // Another writer holding the file is a failure the store sees at its next write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("a", 2);
    clock.now = 0.5;
    store->Tick();
    EXPECT_TRUE(store->HasPendingChanges());
    // Fatal on purpose, because the next lines index reports[0].
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(path), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("database is locked"), std::string::npos) << reports[0];
    EXPECT_EQ(store->LastError(), reports[0]);

    store->SetString("b", "later");
    // This attempt also moves the due time, from the failed Tick to one window after the current
    // 0.5.
    EXPECT_FALSE(store->Flush());
    clock.now = 1.1;  // the Flush at 0.5 failed: next try at 1.0
    store->Tick();
    EXPECT_EQ(reports.size(), 1u);  // still the same streak
    EXPECT_FALSE(store->LastError().empty());

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    // The failed Tick at 1.1 put the next attempt at 1.6. The lock is already free, so a write at
    // 1.5 would succeed and show up in the file.
    clock.now = 1.5;  // before the next due time: no retry every frame
    store->Tick();
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 1}}));
    clock.now = 1.6;
    store->Tick();
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 2}, {"b", "later"}}));
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(store->LastError(), "");

    // A new streak is reported again.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("a", 3);
    // The successful write ended the first streak, so this single failure brings the report count
    // to 2.
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(reports.size(), 2u);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.reset();  // the destructor's flush gets through
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 3}, {"b", "later"}}));
}

// Losing the folder during play must not throw out of Tick or Flush. The value stays readable in
// memory and pending until a save works again.
TEST(KeyValueStoreWriteFailure, ASaveThatCannotBeMadeAgainIsReportedNotThrown) {
    TempFolder folder;
    const std::string saves = folder.File("saves");
    const std::string path = saves + "/progress.db";
    FakeClock clock;
    auto store = KeyValueStore::Open(path, clock.Fn());
    std::vector<std::string> reports;
    store->SetErrorHandler([&reports](const std::string& line) { reports.push_back(line); });
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Flush());
    std::filesystem::remove_all(saves);  // the file and the folder it would be made again in

    store->SetInt("a", 2);
    clock.now = 0.5;
    store->Tick();
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_NE(store->LastError().find(path), std::string::npos) << store->LastError();
    EXPECT_FALSE(store->SaveProblem().empty());
    EXPECT_FALSE(store->Flush());
    // The failed Tick and the failed Flush belong to one streak, so the handler has run once.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(store->GetInt("a"), 2);

    std::filesystem::create_directory(saves);
    // With the folder back, Flush has to create the database and its table anew. ReadDisk below
    // would throw if either were missing.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_EQ(ReadDisk(path), (Disk{{"a", 2}}));
}

// SQLite uses the name :memory: for a database without a file. There is nothing to save, so sets
// and deletes never count as pending and Flush reports success.
TEST(KeyValueStoreMemory, KeepsNothingOnDisk) {
    auto store = KeyValueStore::Open(":memory:");
    store->SetInt("a", 1);
    store->SetString("b", "");
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_TRUE(store->Flush());
    store->Tick();
    EXPECT_EQ(store->Entries(), (Entries{{"a", 1}, {"b", ""}}));
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_EQ(store->Entries(), Entries{});
    store->SetInt("c", 1);
    store.reset();
    // Catches the name being taken as a relative path, which would leave a file called :memory: in
    // the working directory.
    EXPECT_FALSE(std::filesystem::exists(":memory:"));
    EXPECT_EQ(KeyValueStore::Open(":memory:")->Entries(), Entries{});
}

struct PathCase {
    const char* xdgDataHome;  // nullptr: unset
    const char* home;
    const char* expected;
};

// An empty or relative XDG_DATA_HOME counts as unset, so the path falls back to .local/share under
// HOME. With neither variable set the result is relative to the working directory.
TEST(KeyValueStorePaths, DefaultPathFollowsXdg) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied because setenv and unsetenv may invalidate the pointers from getenv.
    // Later the pointers serve only to tell an unset variable from an empty one.
    const std::string xdgBefore = savedXdg != nullptr ? savedXdg : "";
    const std::string homeBefore = savedHome != nullptr ? savedHome : "";
    const PathCase cases[] = {
        {"/data", "/home/cook", "/data/restaurant/progress.db"},
        {nullptr, "/home/cook", "/home/cook/.local/share/restaurant/progress.db"},
        {"", "/home/cook", "/home/cook/.local/share/restaurant/progress.db"},
        {"relative/data", "/home/cook", "/home/cook/.local/share/restaurant/progress.db"},
        {nullptr, nullptr, "restaurant/progress.db"},
    };
    for (const PathCase& c : cases) {
        c.xdgDataHome != nullptr ? setenv("XDG_DATA_HOME", c.xdgDataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.home != nullptr ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(KeyValueStore::DefaultPath(), c.expected);
    }
    // The environment belongs to the whole process, so it is put back for tests that run later. A
    // variable that was unset is removed again rather than left empty.
    savedXdg != nullptr ? setenv("XDG_DATA_HOME", xdgBefore.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome != nullptr ? setenv("HOME", homeBefore.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace eng
