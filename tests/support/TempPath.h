#pragma once
// Temporary file names of a test's own: ctest runs every case as its own process, many at once,
// so a fixed name in the shared temp folder would be written by two cases at the same time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

namespace detail {

inline std::vector<std::string>& NamesGiven() {
    static std::vector<std::string> names;
    return names;
}

// Whatever was made under a given name (a file, SQLite's side files, a folder) goes when the
// test process ends, so that runs do not pile up in the shared temp folder.
inline void RemoveNamesGiven() {
    for (const std::string& name : NamesGiven())
        for (const char* side : {"", "-wal", "-shm", "-journal"}) {
            std::error_code ignored;
            std::filesystem::remove_all(name + side, ignored);
        }
}

}  // namespace detail

/// `<temp folder>/<suite>.<test>_<pid>_<name>`: unique per running case. Outside a test (at
/// static initialisation, in a helper process) only the pid tells runs apart. Removed at exit.
inline std::string TempPath(const std::string& name) {
    std::string who = "run";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        who = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : who)
            if (c == '/') c = '_';  // parameterised names hold slashes
    }
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string path = dir + who + "_" + std::to_string(::getpid()) + "_" + name;
    // The list is made before the clean-up is registered, so that it outlives the clean-up.
    std::vector<std::string>& names = detail::NamesGiven();
    static const bool registered = std::atexit(detail::RemoveNamesGiven) == 0;
    (void)registered;
    names.push_back(path);
    return path;
}

}  // namespace testing_support
