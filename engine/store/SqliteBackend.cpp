#include "engine/store/SqliteBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/store/StoreError.h"

namespace eng {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
    throw StoreError("save file " + path + " " + problem + "; it was left untouched");
}

// Finalizes on scope exit, so every early throw in Open cleans up.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Steps a read-only query to its end, handing each row over; returns the SQLite error text or "".
template <typename RowFn>
std::string Query(sqlite3* db, const char* sql, RowFn&& onRow) {
    Statement statement;
    if (sqlite3_prepare_v2(db, sql, -1, &statement.handle, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    for (;;) {
        const int rc = sqlite3_step(statement.handle);
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return sqlite3_errmsg(db);
        onRow(statement.handle);
    }
}

void CheckReadable(const std::string& path, bool& exists) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    exists = fs::exists(status);
    if (!exists) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ec)) {
            fs::create_directories(parent, ec);
            if (ec) throw StoreError("save file " + path + " cannot be created: its folder " + parent.string() + " could not be made (" + ec.message() + ")");
        }
        return;
    }
    if (fs::is_directory(status)) Refuse(path, "is not readable: it is a directory");
    if (!fs::is_regular_file(status)) Refuse(path, "is not readable: it is not a regular file");
    // SQLite only says "unable to open database file"; the OS knows why.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Refuse(path, "is not readable: " + std::error_code(errno, std::generic_category()).message());
    ::close(fd);
}

// The checks of an opened file, reads only. First: SQLite finds the database sound.
void CheckIntegrity(sqlite3* db, const std::string& path) {
    std::string firstProblem;
    std::string error = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* row) {
        if (firstProblem.empty()) firstProblem = ColumnText(row, 0);
    });
    if (!error.empty()) Refuse(path, "is not readable: " + error);
    if (firstProblem != "ok") {
        // quick_check reports over several lines; the message stays one.
        for (char& c : firstProblem) {
            if (c == '\n') c = ' ';
        }
        Refuse(path, "is damaged: " + firstProblem);
    }
}

// Then: no tables, or a kv table of the shape the writes rely on. True when kv is there.
bool HasKvTable(sqlite3* db, const std::string& path) {
    bool hasKv = false;
    bool hasOtherTables = false;
    std::string error = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                  [&](sqlite3_stmt* row) { (ColumnText(row, 0) == "kv" ? hasKv : hasOtherTables) = true; });
    if (!error.empty()) Refuse(path, "is not readable: " + error);
    if (!hasKv && hasOtherTables) Refuse(path, "is not a progress file: it has tables but no kv table");
    if (!hasKv) return false;

    // The writes rely on these three columns and on key being the primary key.
    std::string columns;
    int matched = 0;
    int count = 0;
    error = Query(db, "PRAGMA table_info(kv)", [&](sqlite3_stmt* row) {
        const std::string name = ColumnText(row, 1);
        const bool primary = sqlite3_column_int(row, 5) != 0;
        columns += (count++ == 0 ? "" : ", ") + name;
        if ((name == "key" && primary) || ((name == "ival" || name == "sval") && !primary)) ++matched;
    });
    if (!error.empty()) Refuse(path, "is not readable: " + error);
    if (count != 3 || matched != 3) Refuse(path, "has a kv table of the wrong shape (columns: " + columns + ")");
    return true;
}

// Last: every entry an integer or a text (a text only under keys that hold texts), read out.
void ReadEntries(sqlite3* db, const std::string& path, std::vector<std::pair<std::string, StoreValue>>& entries,
                 const std::function<bool(std::string_view)>& isNumberKey) {
    std::string badKey, badWhy;
    const std::string error = Query(db, "SELECT key, ival, sval FROM kv", [&](sqlite3_stmt* row) {
        if (!badKey.empty()) return;
        const int keyType = sqlite3_column_type(row, 0);
        const int intType = sqlite3_column_type(row, 1);
        const int textType = sqlite3_column_type(row, 2);
        std::string key = ColumnText(row, 0);
        if (keyType == SQLITE_TEXT && intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
            const sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (value >= INT32_MIN && value <= INT32_MAX) {
                entries.emplace_back(std::move(key), static_cast<std::int32_t>(value));
                return;
            }
        } else if (keyType == SQLITE_TEXT && intType == SQLITE_NULL && textType == SQLITE_TEXT) {
            if (!isNumberKey || !isNumberKey(key)) {
                entries.emplace_back(std::move(key), ColumnText(row, 2));
                return;
            }
            badWhy = " (a text where a number belongs)";
        }
        badKey = key.empty() ? "(empty)" : key;
    });
    if (!error.empty()) Refuse(path, "is not readable: " + error);
    if (!badKey.empty()) Refuse(path, "holds a malformed entry for key '" + badKey + "'" + badWhy);
}

}  // namespace

SqliteBackend::SqliteBackend(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqliteBackend::~SqliteBackend() {
    for (sqlite3_stmt* statement : {begin_, commit_, rollback_, clear_, upsert_, erase_}) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteBackend> SqliteBackend::Open(const std::string& path,
                                                   std::vector<std::pair<std::string, StoreValue>>& entries,
                                                   const std::function<bool(std::string_view)>& isNumberKey) {
    bool exists = false;
    CheckReadable(path, exists);
    std::unique_ptr<SqliteBackend> backend = Connect(path, exists);
    CheckIntegrity(backend->db_, path);
    const bool hasKv = HasKvTable(backend->db_, path);
    if (hasKv) ReadEntries(backend->db_, path, entries, isNumberKey);
    // Verified (or new): from here on the file is ours to set up.
    backend->SetUpForWriting(hasKv);
    return backend;
}

std::unique_ptr<SqliteBackend> SqliteBackend::Connect(const std::string& path, bool exists) {
    // An existing file is opened without CREATE so that a file vanishing in between is an
    // error rather than a fresh empty save.
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int openRc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::unique_ptr<SqliteBackend> backend(new SqliteBackend(path, db));
    if (openRc != SQLITE_OK) {
        const std::string error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        if (!exists) throw StoreError("save file " + path + " cannot be created: " + error);
        Refuse(path, "is not readable: " + error);
    }
    if (sqlite3_db_readonly(db, "main") == 1) Refuse(path, "is not writable: it is read-only");
    sqlite3_busy_timeout(db, 1000);  // another instance finishing a write; load time only
    return backend;
}

void SqliteBackend::SetUpForWriting(bool hasKv) {
    std::string mode;
    std::string error = Query(db_, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
    if (error.empty() && mode != "wal") error = "journal mode stayed '" + mode + "'";
    if (error.empty()) error = Query(db_, "PRAGMA synchronous = NORMAL", [](sqlite3_stmt*) {});
    if (error.empty() && !hasKv) {
        error = Query(db_,
                      "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
                      "CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID",
                      [](sqlite3_stmt*) {});
    }
    if (!error.empty()) throw StoreError("save file " + path_ + " could not be set up for saving: " + error);

    Prepare();
    // A file another program is writing would take the whole play's progress with it: every
    // save would fail. Take the write lock once now (writing nothing) to find out before play.
    std::string lockError;
    if (!Run(begin_, lockError)) Refuse(path_, "cannot be written: " + lockError);
    Run(rollback_, lockError);
    sqlite3_busy_timeout(db_, 0);  // from here on writes happen in frames: fail and retry, never block
}

void SqliteBackend::Prepare() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&clear_, "DELETE FROM kv"},
        {&upsert_, "INSERT OR REPLACE INTO kv(key, ival, sval) VALUES (?1, ?2, ?3)"},
        {&erase_, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const auto& [slot, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) != SQLITE_OK) {
            throw StoreError("save file " + path_ + " could not be set up for saving: " + sqlite3_errmsg(db_));
        }
    }
}

bool SqliteBackend::Run(sqlite3_stmt* statement, std::string& error) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool SqliteBackend::Write(bool clearAll, const std::vector<Change>& changes, std::string& error) {
    // In WAL mode SQLite would go on writing into an unlinked file, losing everything quietly.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
        error = "the file was removed or moved away while in use";
        return false;
    }
    if (!Run(begin_, error)) return false;
    bool ok = !clearAll || Run(clear_, error);
    for (size_t i = 0; ok && i < changes.size(); ++i) {
        const Change& change = changes[i];
        sqlite3_stmt* statement = change.value != nullptr ? upsert_ : erase_;
        sqlite3_bind_text(statement, 1, change.key.data(), static_cast<int>(change.key.size()), SQLITE_STATIC);
        if (change.value != nullptr) {
            if (const auto* number = std::get_if<std::int32_t>(change.value)) {
                sqlite3_bind_int(statement, 2, *number);
            } else {
                const std::string& text = std::get<std::string>(*change.value);
                // A non-null pointer even for "" so that it binds as empty text, not NULL.
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        ok = Run(statement, error);
    }
    if (ok) ok = Run(commit_, error);
    if (!ok && sqlite3_get_autocommit(db_) == 0) {
        std::string ignored;
        Run(rollback_, ignored);
    }
    return ok;
}

}  // namespace eng
