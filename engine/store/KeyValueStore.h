#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/StoreError.h"
#include "engine/store/StoreValue.h"

namespace eng {

class SqliteBackend;

/// The game's saved progress: integer and text values under text keys.
///
/// Reads and writes go to an in-memory map; changes are written behind to the save file in
/// one transaction per flush, at most `kWriteBehindSeconds` after the first unflushed change.
/// A killed process therefore loses at most that window and never leaves a damaged file.
/// The save file is SQLite (WAL journal) with one table, kv(key, ival, sval): exactly one of
/// ival (integer) and sval (text) is set per row; see SqliteBackend.h.
///
/// A key holds one kind at a time: setting it with the other kind replaces the value, and
/// reading it as the other kind gives the caller's default (GetInt on a text key returns
/// `defaultValue`, and GetString on an integer key likewise).
///
/// Not thread-safe: use it from the frame thread.
class KeyValueStore {
public:
    using Value = StoreValue;
    /// Monotonic time in seconds; only differences are used.
    using Clock = std::function<double()>;
    /// Receives one line describing a failed save.
    using ErrorHandler = std::function<void(const std::string&)>;

    /// Longest time an unflushed change waits before Tick writes it.
    static constexpr double kWriteBehindSeconds = 0.5;
    /// The path that Open treats as "keep nothing on disk".
    static constexpr const char* kInMemory = ":memory:";

    /// Opens the save file at `path` (created with its parent folders when missing) and loads
    /// every entry. `":memory:"` gives a store that keeps nothing on disk. `clock` defaults to
    /// the steady clock; tests pass their own.
    /// Throws StoreError, naming the path and the cause, when an existing file cannot be
    /// read, is read-only, is damaged or is not a progress file; such a file is left exactly
    /// as it was. Also throws when a new file or its folder cannot be created.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, Clock clock = {});
    /// What a scene without a provided store uses: in memory, keeping nothing.
    static std::unique_ptr<KeyValueStore> MakeFallback() { return Open(":memory:"); }

    /// Tells which keys hold integers. A file being opened with text under such a key is
    /// refused as malformed (and left untouched) instead of reading as the default and being
    /// saved over. Process-wide, like the class registry; none by default.
    using NumberKeyRule = std::function<bool(std::string_view key)>;
    static void SetNumberKeyRule(NumberKeyRule rule);

    /// `$XDG_DATA_HOME/restaurant/progress.db`, else `$HOME/.local/share/restaurant/progress.db`,
    /// else `restaurant/progress.db` relative to the working folder.
    static std::string DefaultPath();

    /// Flushes pending changes (a failure is reported, not thrown).
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value);
    /// `defaultValue` when the key is missing or holds text.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    /// GetInt kept to [lo, hi]: a stored value outside it (a save edited by hand, or made to
    /// do harm) reads as the nearer bound, said once per key through the error handler.
    std::int32_t GetIntInRange(std::string_view key, std::int32_t defaultValue, std::int32_t lo, std::int32_t hi);
    void SetString(std::string_view key, std::string_view value);
    /// `defaultValue` when the key is missing or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// True for any key holding a value, including the empty text.
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Call once per frame. Writes the pending changes once they are due, so at most two
    /// transactions a second; otherwise costs a clock read at most (none when nothing is
    /// pending). After a failed write the changes stay pending and the next try is one
    /// window later. Never throws.
    void Tick();
    /// Writes the pending changes now (quit, scene reload, after SIGINT/SIGTERM: from the
    /// loop that saw the signal's flag, not from the handler). Returns true when nothing is
    /// left pending. Not rate-limited. Never throws; a failure is reported like one in Tick.
    bool Flush();
    bool HasPendingChanges() const { return pending_; }

    /// Called once when saving starts failing (not again for the retries of the same
    /// streak, again after a save has succeeded), when a lost save file has been made again,
    /// and for a stored value out of range. May be called from the destructor.
    void SetErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    /// Why the last save failed; empty when it succeeded or none was tried.
    const std::string& LastError() const { return lastError_; }
    /// While saves fail, why, in a few words for the player ("disk full"); empty otherwise.
    const std::string& SaveProblem() const { return problem_; }

    /// Every entry, sorted by key (for the state dump).
    std::vector<std::pair<std::string, Value>> Entries() const;
    /// The save file path, or ":memory:".
    const std::string& Path() const { return path_; }

private:
    KeyValueStore(std::string path, std::unique_ptr<SqliteBackend> backend, Clock clock);
    void MarkChanged(std::string_view key);
    void MarkPending();
    bool Write(double now);

    std::string path_;
    std::unique_ptr<SqliteBackend> backend_;  // null for the in-memory store
    Clock clock_;
    std::map<std::string, Value, std::less<>> values_;
    // What the file lacks: a clear (applied first), then these keys as they are in values_
    // (a key missing there is deleted). Kept as-is across a failed write, so the retry
    // carries everything.
    std::set<std::string, std::less<>> changedKeys_;
    bool clearPending_ = false;
    bool pending_ = false;
    double dueTime_ = 0.0;
    std::string lastError_;
    std::string problem_;
    std::set<std::string, std::less<>> outOfRangeSaid_;
    bool errorReported_ = false;
    ErrorHandler errorHandler_;
};

}  // namespace eng
