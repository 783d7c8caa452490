// What the executable does with the files it is given: outputs that must not replace what is
// in their place, inputs that must be regular files of a bounded size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/RunExecutable.h"
#include "tests/support/TempPath.h"

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

std::string Temp(const std::string& name) { return testing_support::TempPath("files_" + name); }

// The real executable, with a time limit: a run that blocks on a pipe must fail the test.
Outcome Restaurant(const std::string& args) { return testing_support::RunExecutable(RESTAURANT_BINARY, args, "files_", 120); }

std::string Fifo(const std::string& name) {
    const std::string path = Temp(name);
    std::remove(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

bool IsFifo(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

const std::string kShipped = std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json";

// Outputs written through a temporary file renamed over the target refuse a device or a pipe
// in its place before anything is played; the streams write into what they are given.
TEST(FileArgumentsTest, OutputsNeverReplaceADeviceOrAPipe) {
    const std::string fifo = Fifo("target.fifo");
    const std::string notAFolder = Temp("report_file");
    std::ofstream(notAFolder) << "x";
    const struct {
        const char* name;
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"--state-out a device", "--headless --seconds 0.1 --save :memory: --state-out /dev/null", 2,
         "--state-out: /dev/null is not a regular file (a device, a pipe or a socket); it is not replaced"},
        {"--state-out a pipe", "--headless --seconds 0.1 --save :memory: --state-out '" + fifo + "'", 2,
         "--state-out: " + fifo + " is not a regular file"},
        {"--out a device", "--prepare-scene '" + kShipped + "' --out /dev/null", 2,
         "--out: /dev/null is not a regular file"},
        {"--out a pipe", "--prepare-scene '" + kShipped + "' --out '" + fifo + "'", 2, "--out: " + fifo + " is not a regular file"},
        {"--report a file", "--headless --seconds 1200 --save :memory: --report '" + notAFolder + "'", 2,
         "--report: " + notAFolder + " is not a folder"},
        // Streams: what is written goes into the device as asked.
        {"--log a device", "--headless --seconds 0.1 --save :memory: --log /dev/null", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Restaurant(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (!c.says.empty()) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
        EXPECT_TRUE(IsFifo(fifo)) << "the pipe was replaced";
    }
}

// A report whose file fails as it is flushed (a full disk) is a failed run.
TEST(FileArgumentsTest, AReportThatCannotBeWrittenFailsTheRun) {
    const std::string dir = Temp("full_report");
    mkdir(dir.c_str(), 0700);
    std::remove((dir + "/timeline.json").c_str());
    ASSERT_EQ(symlink("/dev/full", (dir + "/timeline.json").c_str()), 0);
    const Outcome r = Restaurant("--headless --seconds 1 --save :memory: --report '" + dir + "'");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("--report: cannot write " + dir + "/timeline.json"), std::string::npos) << r.err;
}

// --prepare-scene writes OUT and, when the scene names one, its baked mesh beside OUT: neither
// may be the input, by its own name or through a link.
TEST(FileArgumentsTest, PreparingNeverWritesOverItsInput) {
    const std::string dir = Temp("prepare_in_place");
    mkdir(dir.c_str(), 0700);
    const std::string raw = dir + "/raw.json";
    // The shipped scene, its settings.navigation.bakedMesh set to its own file name.
    nlohmann::json scene = nlohmann::json::parse(Slurp(kShipped));
    scene["settings"]["navigation"]["bakedMesh"] = "raw.json";
    std::ofstream(raw, std::ios::binary | std::ios::trunc) << scene.dump(1);
    const std::string before = Slurp(raw);
    ASSERT_FALSE(before.empty());
    const std::string link = dir + "/link.json";
    std::remove(link.c_str());
    ASSERT_EQ(symlink(raw.c_str(), link.c_str()), 0);
    const struct {
        const char* name;
        std::string args;
        std::string says;
    } cases[] = {
        {"the baked mesh names the input", "--prepare-scene '" + raw + "' --out '" + dir + "/out.json'",
         raw + ": settings.navigation.bakedMesh: " + dir + "/raw.json is the input scene"},
        {"OUT is the input", "--prepare-scene '" + raw + "' --out '" + raw + "'", "--out: " + raw + " is the input scene"},
        {"OUT is a link to the input", "--prepare-scene '" + raw + "' --out '" + link + "'",
         "--out: " + link + " is the input scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Restaurant(c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(raw), before) << "the input changed";
        EXPECT_FALSE(std::ifstream(dir + "/out.json").good()) << "nothing is written";
    }
}

// Nor over a file the scene includes (the second level includes the shipped scene).
TEST(FileArgumentsTest, PreparingNeverWritesOverAFileTheSceneIncludes) {
    const std::string dir = Temp("prepare_include");
    mkdir(dir.c_str(), 0700);
    const std::string shared = dir + "/default.json", level = dir + "/diner.json";
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << Slurp(kShipped);
    std::ofstream(level, std::ios::binary | std::ios::trunc) << Slurp(std::string(RESTAURANT_SOURCE_DIR) + "/scenes/diner.json");
    const std::string before = Slurp(shared);
    const Outcome r = Restaurant("--prepare-scene '" + level + "' --out '" + shared + "'");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--out: " + shared + " is a file the scene includes"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(shared), before);
}

// Inputs must be regular files: a device would be read without end, a pipe would block.
TEST(FileArgumentsTest, InputsThatAreNotRegularFilesAreRefused) {
    const std::string fifo = Fifo("input.fifo");
    const std::string big = Temp("big.json");
    {
        std::ofstream(big, std::ios::binary | std::ios::trunc) << " ";
        ASSERT_EQ(truncate(big.c_str(), (64 << 20) + 1), 0);  // sparse: costs no disk
    }
    const std::string out = Temp("never.json");
    const struct {
        const char* name;
        std::string args;
        std::string says;
    } cases[] = {
        {"--scene a device", "--headless --save :memory: --scene /dev/zero", "/dev/zero: is not a regular file"},
        {"--scene a pipe", "--headless --save :memory: --scene '" + fifo + "'", fifo + ": is not a regular file"},
        {"--scene too large", "--headless --save :memory: --scene '" + big + "'", big + ": is larger than 64 MB"},
        {"--input a device", "--headless --save :memory: --input /dev/zero", "--input: /dev/zero: is not a regular file"},
        {"--input a pipe", "--headless --save :memory: --input '" + fifo + "'", fifo + ": is not a regular file"},
        {"--input too large", "--headless --save :memory: --input '" + big + "'", big + ": is larger than 64 MB"},
        {"--prepare-scene a device", "--prepare-scene /dev/zero --out '" + out + "'", "/dev/zero: is not a regular file"},
        {"--prepare-scene a pipe", "--prepare-scene '" + fifo + "' --out '" + out + "'", fifo + ": is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = Restaurant(c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
