#pragma once
// Temporary file names of a test's own: ctest runs every case as its own process, many at once,
// so a fixed name in the shared temp folder would be written by two cases at the same time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace testing_support {

/// `<temp folder>/<suite>.<test>_<pid>_<name>`: unique per running case. Outside a test (at
/// static initialisation, in a helper process) only the pid tells runs apart.
inline std::string TempPath(const std::string& name) {
    std::string who = "run";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        who = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : who)
            if (c == '/') c = '_';  // parameterised names hold slashes
    }
    std::string dir = ::testing::TempDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + who + "_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace testing_support
