#pragma once
// Runs one of the project's executables as a user would, for the tests of its command line.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempPath.h"

namespace testing_support {

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code;  // the exit status, -1 when ended by a signal
    std::string out;
    std::string err;
};

// Arguments are given as one shell-quoted string; `prefix` keeps the captured output apart from
// other suites'. With a time limit, a run that blocks fails the test instead of hanging it.
inline Outcome RunExecutable(const std::string& binary, const std::string& args, const std::string& prefix,
                             int timeLimitSeconds = 0) {
    const std::string out = TempPath(prefix + "out.txt"), err = TempPath(prefix + "err.txt");
    const std::string limit = timeLimitSeconds > 0 ? "timeout " + std::to_string(timeLimitSeconds) + " " : "";
    const std::string cmd = limit + "'" + binary + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
}

}  // namespace testing_support
