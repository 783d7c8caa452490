#include "engine/store/SqliteBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/store/StoreError.h"

namespace eng {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
    throw StoreError("save file " + path + " " + problem + "; it was left untouched");
}

// The game's one table, as made by every version of it; a save holding anything else (another
// column, an index, a trigger, a view) is not one of ours, however it came to be.
constexpr const char* kCreateKv =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
    "CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID";

std::string ErrnoText(int osError) { return std::error_code(osError, std::generic_category()).message(); }

// A CREATE statement with every run of white space made one space: a save made by hand with
// the game's table laid out over lines is still the game's.
std::string Squeezed(const std::string& sql) {
    std::string out;
    for (const char c : sql) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A fault of the disk rather than of the file, from what SQLite and the OS said: "" when not.
std::string DiskFault(int code, int osError) {
    code &= 0xff;
    if (code == SQLITE_FULL || osError == ENOSPC || osError == EDQUOT) return "full";
    if (code == SQLITE_IOERR || osError == EIO) return "io";
    return {};
}

std::string DiskFault(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    const bool osCause = code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL;
    return DiskFault(code, osCause ? sqlite3_system_errno(db) : 0);
}

// Why an open failed, for the start-up message: the disk when it was the disk, not the file.
std::string OpenProblem(sqlite3* db, const char* fileProblem) {
    const std::string fault = DiskFault(db);
    if (fault == "full") return "cannot be opened: the disk is full";
    if (fault == "io") {
        const int os = sqlite3_system_errno(db);
        return std::string("cannot be opened: the disk reported an I/O error (") +
               (os != 0 ? std::strerror(os) : sqlite3_errmsg(db)) + ")";
    }
    return std::string(fileProblem) + ": " + sqlite3_errmsg(db);
}

// The few words the player sees while saving fails.
std::string PlayerProblem(const std::string& fault, const std::string& detail) {
    if (fault == "full") return "disk full";
    if (fault == "io") return "disk I/O error";
    return detail;
}

SqliteBackend::Failure FailureOf(sqlite3* db) {
    const std::string detail = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return {"another program holds the save file", detail};
    return {PlayerProblem(DiskFault(db), detail), detail};
}

SqliteBackend::Failure FailureOfErrno(const std::string& what, int osError) {
    const std::string detail = what + ": " + ErrnoText(osError);
    return {PlayerProblem(DiskFault(0, osError), detail), detail};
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

// The lock a running game holds on its save (flock: apart from the locks SQLite takes).
bool Lock(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;  // one page, one game: SQLite's exclusive locking covers it there
    return true;
#else
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

// Checks the path, makes a new file (and its folders) when there is none, and takes the lock.
// Returns the descriptor that holds the lock; `created` tells whether the file is new.
int OpenAndLock(const std::string& path, bool& created) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    created = false;
    int fd = -1;
    if (!fs::exists(status)) {
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ec)) {
            fs::create_directories(parent, ec);
            if (ec) throw StoreError("save file " + path + " cannot be created: its folder " + parent.string() + " could not be made (" + ec.message() + ")");
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) throw StoreError("save file " + path + " cannot be created: " + ErrnoText(errno));
        created = fd >= 0;
    } else {
        if (fs::is_directory(status)) Refuse(path, "is not readable: it is a directory");
        if (!fs::is_regular_file(status)) Refuse(path, "is not readable: it is not a regular file");
    }
    // SQLite only says "unable to open database file"; the OS knows why.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Refuse(path, "is not readable: " + ErrnoText(errno));
    if (!Lock(fd)) {
        ::close(fd);
        if (created) ::unlink(path.c_str());
        Refuse(path, "is in use by another running game");
    }
    return fd;
}

// The checks of an opened file, reads only. First: SQLite finds the database sound.
void CheckIntegrity(sqlite3* db, const std::string& path) {
    std::string firstProblem;
    std::string error = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* row) {
        if (firstProblem.empty()) firstProblem = ColumnText(row, 0);
    });
    if (!error.empty()) Refuse(path, OpenProblem(db, "is not readable"));
    if (firstProblem != "ok") {
        // quick_check reports over several lines; the message stays one.
        for (char& c : firstProblem) {
            if (c == '\n') c = ' ';
        }
        Refuse(path, "is damaged: " + firstProblem);
    }
}

// Then: nothing at all (a new save), or the kv table exactly as the game makes it and nothing
// beside it. True when kv is there.
bool HasKvTable(sqlite3* db, const std::string& path) {
    bool hasKv = false;
    bool kvNotOurs = false;
    std::string stranger;  // the first other thing, as "<type> <name>"
    const std::string error = Query(db, "SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* row) {
        const std::string type = ColumnText(row, 0);
        const std::string name = ColumnText(row, 1);
        if (type == "table" && name == "kv") {
            (Squeezed(ColumnText(row, 2)) == kCreateKv ? hasKv : kvNotOurs) = true;
        } else if (stranger.empty()) {
            stranger = type + " " + name;
        }
    });
    if (!error.empty()) Refuse(path, OpenProblem(db, "is not readable"));
    if (!stranger.empty()) Refuse(path, "is not a progress file: it holds " + stranger);
    if (kvNotOurs) Refuse(path, "is not a progress file: table kv is not the game's");
    return hasKv;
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
    if (!error.empty()) Refuse(path, OpenProblem(db, "is not readable"));
    if (!badKey.empty()) Refuse(path, "holds a malformed entry for key '" + badKey + "'" + badWhy);
}

}  // namespace

SqliteBackend::SqliteBackend(std::string path, sqlite3* db, int lockFd) : path_(std::move(path)), db_(db), lockFd_(lockFd) {}

SqliteBackend::~SqliteBackend() {
    Close();
    // Only after SQLite has let go: closing any descriptor of a file drops the process's
    // SQLite locks on it.
    if (lockFd_ >= 0) ::close(lockFd_);
}

void SqliteBackend::Close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &clear_, &upsert_, &erase_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
    logKnown_ = false;
}

void SqliteBackend::Adopt(SqliteBackend& other) {
    std::swap(db_, other.db_);
    for (auto [mine, theirs] : {std::pair{&begin_, &other.begin_}, {&commit_, &other.commit_}, {&rollback_, &other.rollback_},
                                {&clear_, &other.clear_}, {&upsert_, &other.upsert_}, {&erase_, &other.erase_}}) {
        std::swap(*mine, *theirs);
    }
    std::swap(logKnown_, other.logKnown_);
    std::swap(logDevice_, other.logDevice_);
    std::swap(logInode_, other.logInode_);
}

std::unique_ptr<SqliteBackend> SqliteBackend::Open(const std::string& path,
                                                   std::vector<std::pair<std::string, StoreValue>>& entries,
                                                   const std::function<bool(std::string_view)>& isNumberKey) {
    bool created = false;
    const int lockFd = OpenAndLock(path, created);
    // SQLite makes its log and index beside the file as it opens it; a refusal takes them away.
    std::vector<std::string> newSideFiles;
    for (const char* side : {"-wal", "-shm"}) {
        if (::access((path + side).c_str(), F_OK) != 0) newSideFiles.push_back(path + side);
    }
    try {
        std::unique_ptr<SqliteBackend> backend = Connect(path, !created, lockFd);
        CheckIntegrity(backend->db_, path);
        const bool hasKv = HasKvTable(backend->db_, path);
        if (hasKv) ReadEntries(backend->db_, path, entries, isNumberKey);
        // Verified (or new): from here on the file is ours to set up.
        backend->SetUpForWriting(hasKv);
        return backend;
    } catch (...) {
        // Nor is the empty file made above (the backend has closed it all by now).
        for (const std::string& side : newSideFiles) ::unlink(side.c_str());
        if (created) ::unlink(path.c_str());
        throw;
    }
}

std::unique_ptr<SqliteBackend> SqliteBackend::Connect(const std::string& path, bool exists, int lockFd) {
    // An existing file is opened without CREATE so that a file vanishing in between is an
    // error rather than a fresh empty save.
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int openRc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::unique_ptr<SqliteBackend> backend(new SqliteBackend(path, db, lockFd));
    if (openRc != SQLITE_OK) {
        const std::string error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        if (!exists) throw StoreError("save file " + path + " cannot be created: " + error);
        Refuse(path, db != nullptr ? OpenProblem(db, "is not readable") : "is not readable: out of memory");
    }
    if (sqlite3_db_readonly(db, "main") == 1) Refuse(path, "is not writable: it is read-only");
    sqlite3_busy_timeout(db, 1000);  // another program finishing a write; load time only
    return backend;
}

void SqliteBackend::SetUpForWriting(bool hasKv) {
    std::string mode;
    std::string error = Query(db_, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
    if (error.empty() && mode != "wal") error = "journal mode stayed '" + mode + "'";
    // The log is folded back after every write (see Write); this bounds what it keeps on disk.
    if (error.empty()) error = Query(db_, "PRAGMA journal_size_limit = 65536", [](sqlite3_stmt*) {});
    if (error.empty()) error = Query(db_, "PRAGMA synchronous = NORMAL", [](sqlite3_stmt*) {});
    if (error.empty() && !hasKv) error = Query(db_, kCreateKv, [](sqlite3_stmt*) {});
    if (!error.empty()) {
        if (!DiskFault(db_).empty()) Refuse(path_, OpenProblem(db_, ""));
        throw StoreError("save file " + path_ + " could not be set up for saving: " + error);
    }

    Prepare();
    // A file another program is writing would take the whole play's progress with it: every
    // save would fail. Take the write lock once now (writing nothing) to find out before play.
    Failure lockFailure;
    if (!Run(begin_, lockFailure)) {
        Refuse(path_, DiskFault(db_).empty() ? "cannot be written: " + lockFailure.detail : OpenProblem(db_, ""));
    }
    Run(rollback_, lockFailure);
    sqlite3_busy_timeout(db_, 0);  // from here on writes happen in frames: fail and retry, never block
    RememberLog();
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

bool SqliteBackend::Run(sqlite3_stmt* statement, Failure& failure) {
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) failure = FailureOf(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

void SqliteBackend::RememberLog() {
    struct stat log {};
    logKnown_ = ::stat((path_ + "-wal").c_str(), &log) == 0;
    logDevice_ = static_cast<unsigned long>(log.st_dev);
    logInode_ = static_cast<unsigned long>(log.st_ino);
}

bool SqliteBackend::LogLost() const {
    // In WAL mode SQLite keeps its log file for as long as the connection lives; a log
    // deleted (or replaced) under it takes every write since the last fold with it.
    if (!logKnown_) return false;
    struct stat log {};
    if (::stat((path_ + "-wal").c_str(), &log) != 0) return true;
    return static_cast<unsigned long>(log.st_dev) != logDevice_ || static_cast<unsigned long>(log.st_ino) != logInode_;
}

bool SqliteBackend::NeedsRewrite() const {
    if (db_ == nullptr) return true;
    // SQLite would go on writing into an unlinked file, losing everything quietly.
    int moved = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) return true;
    return LogLost();
}

bool SqliteBackend::Write(bool clearAll, const std::vector<Change>& changes, Failure& failure) {
    if (!Run(begin_, failure)) return false;
    bool ok = !clearAll || Run(clear_, failure);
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
        ok = Run(statement, failure);
    }
    if (ok) ok = Run(commit_, failure);
    if (!ok && sqlite3_get_autocommit(db_) == 0) {
        Failure ignored;
        Run(rollback_, ignored);
    }
    if (!ok) return false;
    // Fold the log back into the file at once, so it never holds more than a batch (a fold
    // that fails loses nothing: the batch is in the log, and the next write folds it).
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (!logKnown_) RememberLog();
    return true;
}

bool SqliteBackend::Rewrite(const std::vector<Change>& entries, Failure& failure) {
    // The old connection goes first: it lets go of its log and index, whose names the new
    // file's will be.
    Close();
    const std::string fresh = path_ + ".new";
    for (const char* side : {"", "-wal", "-shm", "-journal"}) ::unlink((fresh + side).c_str());
    const int freshLock = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (freshLock < 0) {
        failure = FailureOfErrno("cannot make " + fresh, errno);
        return false;
    }
    Lock(freshLock);
    auto giveUp = [&] {
        ::unlink(fresh.c_str());
        ::close(freshLock);
        return false;
    };
    try {
        // The new file filled and closed: its log folded into it and removed.
        std::unique_ptr<SqliteBackend> made = Connect(fresh, false, -1);
        made->SetUpForWriting(false);
        if (!made->Write(false, entries, failure)) return giveUp();
    } catch (const StoreError& error) {
        failure = {"the save file could not be made again", error.what()};
        return giveUp();
    }
    // Side files left at the old name would be read as the new file's log.
    for (const char* side : {"-wal", "-shm"}) ::unlink((path_ + side).c_str());
    if (::rename(fresh.c_str(), path_.c_str()) != 0) {
        failure = FailureOfErrno("cannot move " + fresh + " to " + path_, errno);
        return giveUp();
    }
    try {
        std::unique_ptr<SqliteBackend> reopened = Connect(path_, true, -1);
        reopened->SetUpForWriting(true);
        Adopt(*reopened);
    } catch (const StoreError& error) {
        failure = {"the save file could not be opened again", error.what()};
        ::close(freshLock);
        return false;
    }
    if (lockFd_ >= 0) ::close(lockFd_);  // the old file's: SQLite has no descriptor on it any more
    lockFd_ = freshLock;
    return true;
}

}  // namespace eng
