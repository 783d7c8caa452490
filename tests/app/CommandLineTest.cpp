#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

bool nlohmann_compare(const std::string& a, const std::string& b) {
    return nlohmann::json::parse(a) == nlohmann::json::parse(b);
}

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Temp(const std::string& name) { return ::testing::TempDir() + "/cli_" + name; }

// Runs the real executable; arguments are given as one shell-quoted string.
Outcome Restaurant(const std::string& args) {
    std::string out = Temp("out.txt"), err = Temp("err.txt");
    std::string cmd = std::string("'") + RESTAURANT_BINARY + "' " + args + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
}

int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(CommandLineTest, HelpAndVersion) {
    Outcome help = Restaurant("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--state-out"), std::string::npos);
    Outcome version = Restaurant("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("restaurant ", 0), 0u);
}

TEST(CommandLineTest, BenchReportsTheCostOfAFrame) {
    Outcome r = Restaurant("--bench --seconds 1 --save :memory:");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("frames 60, thread CPU per frame (logic, end of frame, store tick): mean "), std::string::npos)
        << r.out;
}

TEST(CommandLineTest, BadArgumentsGetOneLineNamingThemAndExit2) {
    struct Case {
        std::string args, names;
    } cases[] = {
        {"--bogus", "--bogus"},          {"--fps abc", "--fps"},           {"--fps 0", "--fps"},
        {"--seconds", "--seconds"},      {"--screen 720", "--screen"},     {"--screen 72.5x100", "--screen"},
        {"--seed -3", "--seed"},         {"--out x.json", "--out"},        {"--prepare-scene a.json", "--prepare-scene"},
    };
    for (auto& c : cases) {
        Outcome r = Restaurant(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(CommandLineTest, BrokenSceneIsRefusedWithExit2) {
    std::string bad = Temp("bad_scene.json");
    std::ofstream(bad) << R"({"objects": [{"name": "A", "components": [{"type": "Table", "isFull": "yes"}]}]})";
    Outcome r = Restaurant("--headless --seconds 1 --save :memory: --scene '" + bad + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(bad + ": /objects/0/components/0/isFull: expected true or false"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    Outcome missing = Restaurant("--headless --seconds 1 --save :memory: --scene '" + bad + ".nope'");
    EXPECT_EQ(missing.code, 2);
}

TEST(CommandLineTest, UnreadableSaveIsKeptAndReported) {
    std::string save = Temp("corrupt.db");
    std::string junk = "this is not a database, but it is somebody's file\n";
    std::ofstream(save, std::ios::binary) << junk;
    Outcome r = Restaurant("--headless --seconds 1 --save '" + save + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(save), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(save), junk) << "the file is never replaced";
}

TEST(CommandLineTest, SameSeedAndInputGiveTheSameStateByteForByte) {
    std::string replay = std::string(TEST_FIXTURES_DIR) + "/fixtures/service_loop.replay";
    std::string a = Temp("state_a.json"), b = Temp("state_b.json");
    std::string common = "--headless --seconds 20 --seed 7 --save :memory: --input '" + replay + "' --state-out ";
    ASSERT_EQ(Restaurant(common + "'" + a + "'").code, 0);
    ASSERT_EQ(Restaurant(common + "'" + b + "'").code, 0);
    std::string sa = Slurp(a);
    EXPECT_GT(sa.size(), 1000u);
    EXPECT_EQ(sa, Slurp(b));
    EXPECT_NE(sa.find("\"store\""), std::string::npos);
}

TEST(CommandLineTest, ProgressSurvivesARestartThroughTheSaveFile) {
    std::string save = Temp("progress.db");
    std::remove(save.c_str());
    std::string keys = Temp("m.replay");
    std::ofstream(keys) << "0.5 key m\n";
    ASSERT_EQ(Restaurant("--headless --seconds 1 --save '" + save + "' --input '" + keys + "'").code, 0);
    std::string state = Temp("after.json");
    ASSERT_EQ(Restaurant("--headless --seconds 0.5 --save '" + save + "' --state-out '" + state + "'").code, 0);
    EXPECT_NE(Slurp(state).find("\"money\": 50000"), std::string::npos);
}

TEST(CommandLineTest, SigtermStopsAtTheEndOfAFrameAndSaves) {
    std::string save = Temp("sigterm.db"), state = Temp("sigterm.json"), keys = Temp("sigterm.replay");
    std::remove(save.c_str());
    std::ofstream(keys) << "0.1 key m\n";
    // A run far longer than the test; the signal ends it.
    std::string cmd = std::string("'") + RESTAURANT_BINARY + "' --headless --seconds 100000 --save '" + save +
                      "' --input '" + keys + "' --state-out '" + state + "' 2>/dev/null & pid=$!; sleep 1; kill -TERM $pid; wait $pid";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Slurp(state).find("\"money\": 50000"), std::string::npos) << "the dump is written on the way out";
    std::string after = Temp("sigterm_after.json");
    ASSERT_EQ(Restaurant("--headless --seconds 0.1 --save '" + save + "' --state-out '" + after + "'").code, 0);
    EXPECT_NE(Slurp(after).find("\"money\": 50000"), std::string::npos) << "the total was saved";
}

TEST(CommandLineTest, PreparingTheShippedSceneChangesNothing) {
    std::string scene = std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json";
    std::string out = Temp("prepared.json");
    Outcome r = Restaurant("--prepare-scene '" + scene + "' --out '" + out + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream a(scene), b(out);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    // Same JSON document (the tool re-indents).
    EXPECT_EQ(nlohmann_compare(sa.str(), sb.str()), true);
}

}  // namespace
