#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/StoreValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

/// The save file behind a KeyValueStore: one SQLite database in WAL mode holding
///
///     CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT,
///                     CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID
///
/// An integer entry has `ival` set and `sval` NULL; a text entry the other way round.
/// Every write goes through one transaction, so a killed process leaves either the old
/// or the new state of a batch on disk.
class SqliteBackend {
public:
    /// One entry of a write batch. `value == nullptr` deletes the key.
    struct Change {
        std::string_view key;
        const StoreValue* value;
    };

    /// Opens (or creates, with its parent folders) the file at `path`, checks it and reads
    /// every entry into `entries`. Nothing is written to an existing file until it has been
    /// verified as a sound database that is empty or holds a well-formed `kv` table.
    /// Throws StoreError otherwise, leaving the file as it was.
    /// A text under a key `isNumberKey` accepts counts as a malformed entry.
    static std::unique_ptr<SqliteBackend> Open(const std::string& path,
                                               std::vector<std::pair<std::string, StoreValue>>& entries,
                                               const std::function<bool(std::string_view)>& isNumberKey = {});

    ~SqliteBackend();
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    /// Applies a batch in one transaction: first the optional clear, then the changes in order.
    /// Returns false with `error` set (and nothing applied) when the transaction fails.
    bool Write(bool clearAll, const std::vector<Change>& changes, std::string& error);

    const std::string& Path() const { return path_; }

private:
    SqliteBackend(std::string path, sqlite3* db);
    /// Opens the connection, creating the file only when it did not exist; refuses a read-only one.
    static std::unique_ptr<SqliteBackend> Connect(const std::string& path, bool exists);
    /// After the checks: WAL, the kv table when new, the statements, and one try of the write lock.
    void SetUpForWriting(bool hasKv);
    void Prepare();
    bool Run(sqlite3_stmt* statement, std::string& error);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

}  // namespace eng
