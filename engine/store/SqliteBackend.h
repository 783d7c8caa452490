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

/// The save file behind a KeyValueStore: one SQLite database in WAL mode holding exactly
///
///     CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT,
///                     CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID
///
/// and nothing else. An integer entry has `ival` set and `sval` NULL; a text entry the other
/// way round. Every write goes through one transaction, so a killed process leaves either the
/// old or the new state of a batch on disk; the log is folded back into the file after each
/// one, so it stays small. The file is locked for as long as the backend lives: a second game
/// on the same save is refused at open.
class SqliteBackend {
public:
    /// One entry of a write batch. `value == nullptr` deletes the key.
    struct Change {
        std::string_view key;
        const StoreValue* value;
    };
    /// Why a write failed: `problem` in a few words for the player ("disk full"), `detail`
    /// for the log.
    struct Failure {
        std::string problem;
        std::string detail;
    };

    /// Opens (or creates, with its parent folders) the file at `path`, checks it and reads
    /// every entry into `entries`. Nothing is written to an existing file until it has been
    /// verified as a sound database that is empty or holds the kv table and nothing else.
    /// Throws StoreError otherwise, leaving the file as it was.
    /// A text under a key `isNumberKey` accepts counts as a malformed entry.
    static std::unique_ptr<SqliteBackend> Open(const std::string& path,
                                               std::vector<std::pair<std::string, StoreValue>>& entries,
                                               const std::function<bool(std::string_view)>& isNumberKey = {});

    ~SqliteBackend();
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    /// True when the file or its log is no longer the one opened (deleted, renamed over), or
    /// an earlier Rewrite failed: a batch would not reach the save, only Rewrite does.
    bool NeedsRewrite() const;
    /// Applies a batch in one transaction: first the optional clear, then the changes in order.
    /// Returns false with `failure` set (and nothing applied) when the transaction fails.
    bool Write(bool clearAll, const std::vector<Change>& changes, Failure& failure);
    /// Makes the save again at its path, holding exactly `entries` (a new file renamed into
    /// place), and goes on with that one. On failure nothing is held open and the next
    /// Rewrite tries again.
    bool Rewrite(const std::vector<Change>& entries, Failure& failure);

    const std::string& Path() const { return path_; }

private:
    SqliteBackend(std::string path, sqlite3* db, int lockFd);
    /// Opens the connection, creating the file only when it did not exist; refuses a read-only one.
    static std::unique_ptr<SqliteBackend> Connect(const std::string& path, bool exists, int lockFd);
    /// After the checks: WAL, the kv table when new, the statements, and one try of the write lock.
    void SetUpForWriting(bool hasKv);
    void Prepare();
    bool Run(sqlite3_stmt* statement, Failure& failure);
    void Close();
    /// Takes over another backend's connection and statements (giving it this one's).
    void Adopt(SqliteBackend& other);
    bool LogLost() const;
    void RememberLog();

    std::string path_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;  // holds the lock that keeps a second game off this save
    // The log file as opened, to notice it deleted or replaced.
    bool logKnown_ = false;
    unsigned long logDevice_ = 0;
    unsigned long logInode_ = 0;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
};

}  // namespace eng
