/*
 * Gives the store tests a view of the file system that does not depend on the store. Rows are read
 * over a separate read-only SQLite connection, whole folders are captured as maps that can be
 * compared, and damaged or foreign files are written as raw bytes. Failures of SQLite or of a
 * write are thrown as std::runtime_error, so a broken fixture stops the test instead of looking
 * like an empty store.
 */
#include "StoreTestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace eng::test {
namespace fs = std::filesystem;

namespace {

// Without the create flag a missing file is an error, so looking at a path cannot bring a database
// into being.
sqlite3* OpenReadOnly(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. A failed open
        // can still hand back a handle that needs closing.
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path + ": " + error);
    }
    return db;
}

// Uses the byte count rather than the terminator, so text with an embedded NUL comes back whole.
// SQL NULL becomes an empty string.
std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(statement, column));
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the string has to be writable and holds
    // the real folder name afterwards.
    std::string pattern = testing::TempDir() + "store-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overloads keep the destructor from throwing. Owner rights are added first
    // because a folder without them could not be emptied.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::map<std::string, StoreValue> ReadDisk(const std::string& path) {
    sqlite3* db = OpenReadOnly(path);
    sqlite3_stmt* statement = nullptr;
    std::map<std::string, StoreValue> rows;
    std::string error;
    if (sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM kv", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
    } else {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // The type of ival selects the kind, so a row with NULL there is read as text from
            // sval.
            if (sqlite3_column_type(statement, 1) == SQLITE_INTEGER) {
                rows.emplace(Text(statement, 0), static_cast<std::int32_t>(sqlite3_column_int64(statement, 1)));
            } else {
                rows.emplace(Text(statement, 0), Text(statement, 2));
            }
        }
        // The loop also ends on an error, and SQLITE_DONE alone means that the rows are complete.
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    }
    // The statement must be finalized before the connection can close, and the exception waits
    // until both are released.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!error.empty()) throw std::runtime_error("cannot read " + path + ": " + error);
    return rows;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = OpenReadOnly(path);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        result = sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
            if (!result.empty()) result += '\n';
            result += Text(statement, 0);
        }
        // A sound file yields a row saying ok, so no row at all means that the step itself failed.
        if (result.empty()) result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// Names are relative to the folder, so two snapshots of it differ exactly when an entry appears,
// vanishes or changes its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_directory() ? "<dir>" : ReadBytes(entry.path().string());
    }
    return entries;
}

// A file that cannot be opened yields an empty string, not an exception.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers it.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace eng::test
