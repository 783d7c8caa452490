/*
 * Answers reads from a sorted in-memory map and tracks which keys the save file still lacks.
 * Setters and deletes change the map and then mark the key; the first mark sets a deadline, after
 * which Tick writes, while Flush and the destructor write at once. A write takes the current
 * values from the map, so several changes to one key cost one row. A failed write keeps the marks
 * and moves the deadline.
 */
#include "engine/store/KeyValueStore.h"

#include <chrono>
#include <cstdlib>

#include "engine/store/SqliteBackend.h"

namespace eng {
namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A function-local static is built on first use, so a rule can be set even during static
// initialization.
KeyValueStore::NumberKeyRule& NumberKeys() {
    static KeyValueStore::NumberKeyRule rule;
    return rule;
}

}  // namespace

// Affects only files opened afterwards, since Open hands the rule to the backend while loading.
void KeyValueStore::SetNumberKeyRule(NumberKeyRule rule) { NumberKeys() = std::move(rule); }

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, Clock clock) {
    if (!clock) clock = SteadySeconds;
    std::unique_ptr<SqliteBackend> backend;
    std::vector<std::pair<std::string, Value>> entries;
    // For the in-memory path the backend stays null, which is how the other methods know there is
    // nothing to write.
    if (path != kInMemory) backend = SqliteBackend::Open(path, entries, NumberKeys());
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(path, std::move(backend), std::move(clock)));
    // Filled directly, not through the setters, which would mark every loaded entry as changed and
    // write it back.
    for (auto& [key, value] : entries) store->values_.insert_or_assign(std::move(key), std::move(value));
    return store;
}

std::string KeyValueStore::DefaultPath() {
    // XDG says a relative value is to be ignored, as is an empty one.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + "/restaurant/progress.db";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/restaurant/progress.db";
    return "restaurant/progress.db";
}

KeyValueStore::KeyValueStore(std::string path, std::unique_ptr<SqliteBackend> backend, Clock clock)
    : path_(std::move(path)), backend_(std::move(backend)), clock_(std::move(clock)) {}

// Flush can call the error handler, so whatever the handler captures must outlive the store.
KeyValueStore::~KeyValueStore() { Flush(); }

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        // Null when the key holds text; the number then replaces the text.
        const auto* current = std::get_if<std::int32_t>(&it->second);
        if (current != nullptr && *current == value) return;  // the game re-sets unchanged values often
        it->second = value;
    }
    MarkChanged(key);
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::int32_t KeyValueStore::GetIntInRange(std::string_view key, std::int32_t defaultValue, std::int32_t lo,
                                          std::int32_t hi) {
    const std::int32_t value = GetInt(key, defaultValue);
    // Only the returned value is clamped, the stored one stays: 150 with bounds 0 and 100 reads as
    // 100. A default outside the bounds is clamped too.
    const std::int32_t kept = value < lo ? lo : value > hi ? hi : value;
    if (kept != value && outOfRangeSaid_.find(key) == outOfRangeSaid_.end()) {
        outOfRangeSaid_.emplace(key);
        if (errorHandler_) {
            errorHandler_("saved value " + std::string(key) + " = " + std::to_string(value) + " is out of range; using " +
                          std::to_string(kept));
        }
    }
    return kept;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::string(value));
    } else if (auto* current = std::get_if<std::string>(&it->second)) {
        if (*current == value) return;
        current->assign(value.data(), value.size());  // reuses the buffer
    } else {
        it->second = std::string(value);
    }
    MarkChanged(key);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, KeyValueStore::Value>> KeyValueStore::Entries() const {
    return {values_.begin(), values_.end()};
}

void KeyValueStore::DeleteKey(std::string_view key) {
    // A key missing from memory is missing from the file too, or already pending deletion.
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    // Marked after the erase: a marked key that is absent from the map tells Write to delete its
    // row.
    MarkChanged(key);
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    if (!backend_) return;
    changedKeys_.clear();  // the clear covers them; later sets add keys back
    // Stays set through later changes: DeleteAll followed by SetInt("a", 1) empties the table and
    // then stores "a", in the same transaction.
    clearPending_ = true;
    MarkPending();
}

void KeyValueStore::MarkChanged(std::string_view key) {
    // Without a backend nothing becomes pending, which keeps Tick and Flush from reaching Write,
    // where the backend is used unchecked.
    if (!backend_) return;
    MarkPending();
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

void KeyValueStore::MarkPending() {
    // Later changes don't push the deadline back, or steady changes could postpone saving forever:
    // changes at 10.0 and 10.4 are both due at 10.5.
    if (pending_) return;
    pending_ = true;
    dueTime_ = clock_() + kWriteBehindSeconds;
}

void KeyValueStore::Tick() {
    if (!pending_) return;
    const double now = clock_();
    if (now >= dueTime_) Write(now);
}

bool KeyValueStore::Flush() {
    if (!pending_) return true;
    return Write(clock_());
}

bool KeyValueStore::Write(double now) {
    SqliteBackend::Failure failure;
    bool ok = false;
    // Also true after a failed rewrite has left the backend without a connection, so the next
    // retry comes through here again.
    if (backend_->NeedsRewrite()) {
        // The file went (deleted, renamed over, its log lost): it is the game's own, so it is
        // made again, whole, from what the game holds.
        std::vector<SqliteBackend::Change> all;
        all.reserve(values_.size());
        // The backend gets pointers into the map, so the map must not change until the call
        // returns. Sending every entry also covers a pending clear and pending deletions.
        for (const auto& [key, value] : values_) all.push_back({key, &value});
        ok = backend_->Rewrite(all, failure);
        if (ok && errorHandler_) errorHandler_("save file " + path_ + " was removed or replaced during play; wrote it again");
    } else {
        std::vector<SqliteBackend::Change> changes;
        changes.reserve(changedKeys_.size());
        for (const std::string& key : changedKeys_) {
            const auto it = values_.find(key);
            changes.push_back({key, it != values_.end() ? &it->second : nullptr});
        }
        ok = backend_->Write(clearPending_, changes, failure);
    }
    if (ok) {
        // The marks are dropped only once the backend reports success; resetting errorReported_
        // lets the next streak of failures be reported again.
        changedKeys_.clear();
        clearPending_ = false;
        pending_ = false;
        lastError_.clear();
        problem_.clear();
        errorReported_ = false;
        return true;
    }
    // Keep everything pending and try again one window later, so a full disk is not hammered
    // every frame.
    dueTime_ = now + kWriteBehindSeconds;
    problem_ = failure.problem;
    // The detail is added in brackets only when it differs from the short problem, so the same
    // text isn't said twice.
    const std::string why = failure.problem == failure.detail ? failure.detail : failure.problem + " (" + failure.detail + ")";
    lastError_ = "could not save progress to " + path_ + ": " + why + "; will retry";
    // Retries in the same streak still refresh lastError_ and problem_ but don't call the handler
    // again.
    if (!errorReported_) {
        errorReported_ = true;
        if (errorHandler_) errorHandler_(lastError_);
    }
    return false;
}

}  // namespace eng
