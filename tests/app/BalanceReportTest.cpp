#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempPath.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunGame(const std::string& args, std::string* err = nullptr) {
    const std::string errPath = testing_support::TempPath("report_err.txt");
    std::string cmd = std::string("'") + RESTAURANT_BINARY + "' " + args + " >/dev/null 2>'" + errPath + "'";
    int status = std::system(cmd.c_str());
    if (err) *err = Slurp(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ten minutes of the bot on the shipped scene: the report's figures agree with the state the
// run ends in (money, what was paid, who served), and its phases cover the run end to end.
TEST(BalanceReportTest, FiguresAgreeWithTheRunsStateDump) {
    const std::string dir = testing_support::TempPath("report"), state = testing_support::TempPath("report_state.json");
    std::string err;
    ASSERT_EQ(RunGame("--headless --autoplay --seconds 600 --save :memory: --report '" + dir + "' --state-out '" + state + "'", &err), 0)
        << err;
    const auto report = nlohmann::json::parse(Slurp(dir + "/timeline.json"));
    const auto dump = nlohmann::json::parse(Slurp(state));
    const auto& store = dump["store"];

    EXPECT_EQ(report["finalMoney"], store["money"]);
    EXPECT_EQ(report["money"].back()[1], store["money"]);
    EXPECT_NEAR(report["seconds"].get<double>(), dump["time"].get<double>(), 1e-3);

    int paid = 0;
    for (const auto& p : report["buyPoints"]) {
        const std::string key = std::to_string(p["serial"].get<int>()) + "_unlocked";
        const bool saved = store.contains(key) && store[key] == "paid";
        EXPECT_EQ(!p["paidAt"].is_null(), saved) << p.dump();
        paid += saved;
    }
    EXPECT_GE(paid, 2) << "ten minutes of the bot pay a few buy points";
    int unlocks = 0, hires = 0;
    double last = 0;
    for (const auto& e : report["events"]) {
        EXPECT_GE(e["t"].get<double>(), last);
        last = e["t"].get<double>();
        (e["kind"] == "unlock" ? unlocks : hires)++;
    }
    EXPECT_EQ(unlocks, paid);
    int hired = 0;
    for (auto it = store.begin(); it != store.end(); ++it)
        if (it.key().find("_waitersHired") != std::string::npos) hired += it.value().get<int>();
    EXPECT_EQ(hires, hired);
    if (hired == 0) {
        EXPECT_EQ(report["servedByWaiters"], 0);
    }

    const auto& phases = report["phases"];
    ASSERT_EQ(phases.size(), report["events"].size() + 1);
    EXPECT_EQ(phases.front()["from"], 0.0);
    EXPECT_NEAR(phases.back()["to"].get<double>(), report["seconds"].get<double>(), 1e-3);
    for (size_t i = 1; i < phases.size(); ++i) EXPECT_EQ(phases[i]["from"], phases[i - 1]["to"]);

    EXPECT_GT(report["customersWaitedFor"].get<int>(), 0);
    EXPECT_LE(report["customersWaitedFor"].get<int>(),
              report["servedByPlayer"].get<int>() + report["servedByWaiters"].get<int>());
    EXPECT_GT(report["meanWaitSeconds"].get<double>(), 0.0);
    EXPECT_GE(report["playerIdleSeconds"].get<double>(), 0.0);
    EXPECT_LT(report["playerIdleSeconds"].get<double>(), 600.0);

    const std::string svg = Slurp(dir + "/money.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    size_t markers = 0;
    for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++markers;
    EXPECT_EQ(markers, report["events"].size());

    // A long run says how far it is once a minute of game time.
    size_t lines = 0;
    for (char c : err) lines += c == '\n';
    EXPECT_EQ(lines, 10u) << err;
}

// A reload rebuilds the scene with the waiters already hired: the report logs each hire once.
TEST(BalanceReportTest, AReloadLogsNoHireAgain) {
    const std::string dir = testing_support::TempPath("report_reload"), keys = testing_support::TempPath("reload.replay");
    std::ofstream(keys) << "0.5 key m\n90 key r\n";  // money for the bot to buy and hire all, then a reload
    std::string err;
    ASSERT_EQ(RunGame("--headless --autoplay --seconds 100 --save :memory: --input '" + keys + "' --report '" + dir + "'", &err), 0)
        << err;
    const auto report = nlohmann::json::parse(Slurp(dir + "/timeline.json"));
    std::vector<std::string> hires;
    for (const auto& e : report["events"])
        if (e["kind"] == "hire") hires.push_back(e["label"].get<std::string>() + " at " + e["t"].dump());
    ASSERT_FALSE(hires.empty()) << "the bot hired before the reload";
    for (size_t i = 0; i < hires.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(hires[i].substr(0, hires[i].find(" at ")), hires[j].substr(0, hires[j].find(" at ")))
                << hires[j] << " and " << hires[i];
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Like every other output, the report refuses a folder whose parent is missing, and makes none.
TEST(BalanceReportTest, AMissingParentFolderIsRefusedBeforePlayAndNotMade) {
    const std::string root = testing_support::TempPath("report_parent");
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir '" + root + "'").c_str()), 0);
    std::string err;
    EXPECT_EQ(RunGame("--seconds 1 --save :memory: --report '" + root + "/a/b'", &err), 2);
    EXPECT_EQ(err, "restaurant: --report: the folder " + root + "/a does not exist (it is not created for you)\n");
    struct stat st;
    EXPECT_NE(stat((root + "/a").c_str(), &st), 0) << "no folder was made";

    EXPECT_EQ(RunGame("--seconds 1 --save :memory: --report '" + root + "/b/'", &err), 0) << err;
    EXPECT_EQ(stat((root + "/b/money.svg").c_str(), &st), 0) << "the report's own folder is made";
    EXPECT_EQ(RunGame("--seconds 1 --save :memory: --report /dev/null/report", &err), 2);
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(BalanceReportTest, AFolderThatCannotBeMadeIsOneLineAndExit1) {
    // A file of that name is where the folder would go.
    const std::string file = testing_support::TempPath("report_is_a_file");
    std::ofstream(file) << "x";
    std::string err;
    EXPECT_EQ(RunGame("--seconds 1 --save :memory: --report '" + file + "'", &err), 1);
    EXPECT_NE(err.find("--report"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace
