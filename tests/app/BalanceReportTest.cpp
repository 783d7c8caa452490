#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
// g++ 12 under the address sanitizer warns about std::regex's own internals (maybe-uninitialized
// in std::function); the warning is in the library, not in this test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BalanceReport.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "tests/support/TempPath.h"
#include "tests/support/TestWorld.h"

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
    int unlocks = 0, hires = 0, upgrades = 0;
    double last = 0;
    for (const auto& e : report["events"]) {
        EXPECT_GE(e["t"].get<double>(), last);
        last = e["t"].get<double>();
        (e["kind"] == "unlock" ? unlocks : e["kind"] == "upgrade" ? upgrades : hires)++;
    }
    EXPECT_EQ(unlocks, paid);
    int hired = 0, levels = 0;
    for (auto it = store.begin(); it != store.end(); ++it) {
        if (it.key().find("_waitersHired") != std::string::npos) hired += it.value().get<int>();
        if (it.key().rfind("upgrade_", 0) == 0) levels += it.value().get<int>();
    }
    EXPECT_EQ(hires, hired);
    EXPECT_EQ(upgrades, levels) << "every level bought is on the timeline";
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

struct TextBox {
    double x0, x1, y0, y1;
    std::string text;
};

// Every <text> of the plot as the box it covers, its width taken at 0.6 of the font size a
// character (sans-serif runs narrower).
std::vector<TextBox> TextBoxes(const std::string& svg, double* width) {
    const std::regex root("<svg[^>]* width=\"([0-9.]+)\"[^>]* font-size=\"([0-9.]+)\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(svg, m, root));
    *width = std::stod(m[1]);
    const double font = std::stod(m[2]);
    std::vector<TextBox> boxes;
    const std::regex text("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"([^>]*)>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
        const std::string attrs = (*it)[3];
        std::smatch size;
        const double f = std::regex_search(attrs, size, std::regex("font-size=\"([0-9.]+)\"")) ? std::stod(size[1]) : font;
        const double w = 0.6 * f * static_cast<double>((*it)[4].length()), x = std::stod((*it)[1]), y = std::stod((*it)[2]);
        double x0 = x;
        if (attrs.find("text-anchor=\"end\"") != std::string::npos) x0 = x - w;
        if (attrs.find("text-anchor=\"middle\"") != std::string::npos) x0 = x - w / 2;
        boxes.push_back({x0, x0 + w, y - f, y, (*it)[4]});
    }
    return boxes;
}

// Many events in a few seconds (the bot given money for everything): every label of the plot
// is inside it and clear of every other.
TEST(BalanceReportTest, EveryLabelOfThePlotCanBeRead) {
    const std::string dir = testing_support::TempPath("report_labels"), keys = testing_support::TempPath("money.replay");
    std::ofstream(keys) << "0.5 key m\n";
    std::string err;
    ASSERT_EQ(RunGame("--headless --autoplay --seconds 90 --save :memory: --input '" + keys + "' --report '" + dir + "'", &err), 0)
        << err;
    const auto report = nlohmann::json::parse(Slurp(dir + "/timeline.json"));
    ASSERT_GE(report["events"].size(), 8u) << "events close together";
    double width = 0;
    const std::vector<TextBox> boxes = TextBoxes(Slurp(dir + "/money.svg"), &width);
    ASSERT_GT(boxes.size(), report["events"].size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const TextBox& a = boxes[i];
        EXPECT_TRUE(a.x0 >= 0 && a.x1 <= width && a.y0 >= 0) << a.text << " runs off the plot";
        for (size_t j = 0; j < i; ++j) {
            const TextBox& b = boxes[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << a.text << " covers " << b.text;
        }
    }
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A reload rebuilds the scene with the waiters already hired: the report logs each hire once,
// and the money it samples never drops to the new scene's zero before its ledger restores it.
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
    for (const auto& sample : report["money"]) {
        if (sample[0].get<double>() <= 1) continue;
        EXPECT_GT(sample[1].get<int>(), 0) << "at " << sample[0];
    }
    // Each hire is named by what was hired.
    for (const auto& h : hires)
        EXPECT_NE(h.find(h.find("CashierSpot") != std::string::npos ? " cashier " : " waiter "), std::string::npos) << h;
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

TEST(BalanceReportTest, AFileInTheFoldersPlaceIsOneLineAndExit2BeforePlay) {
    // A file of that name is where the folder would go: refused before a long play, not after.
    const std::string file = testing_support::TempPath("report_is_a_file");
    std::ofstream(file) << "x";
    std::string err;
    EXPECT_EQ(RunGame("--seconds 1200 --save :memory: --report '" + file + "'", &err), 2);
    EXPECT_NE(err.find("--report"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace

namespace {

// Upgrades bought show on the timeline; a stretch in which the money covers nothing left to
// buy is a wait, listed once it passes a minute, saying what was the cheapest thing left.
TEST(BalanceReportTest, UpgradesAreOnTheTimelineAndWaitsOverAMinuteAreListed) {
    testing_support::TestWorld w(testing_support::Source("tests/economy/fixtures/upgrades.json"));
    app::BalanceReport report;
    auto step = [&](double seconds) {
        const double end = w.Time() + seconds;
        while (w.Time() < end) {
            w.Step();
            report.Observe(*w.engine);
        }
    };
    auto& ledger = *w.scene().FindFirst<game::GameManager>();
    step(50);
    EXPECT_TRUE(report.LongWaits().empty()) << "under a minute is no long wait";
    step(15);
    ASSERT_EQ(report.LongWaits().size(), 1u) << "the wait still running counts";
    EXPECT_EQ(report.LongWaits()[0].savingFor, "Walking speed");
    ledger.collectedMoney = 10;
    step(1);
    w.scene().FindFirst<game::Upgrades>()->Buy(0);
    step(30);
    const auto waits = report.LongWaits();
    ASSERT_EQ(waits.size(), 1u) << "the new wait, after spending, is under a minute";
    EXPECT_NEAR(waits[0].from, 0, 0.1);
    EXPECT_NEAR(waits[0].to, 65, 0.1);
    ASSERT_EQ(report.Events().size(), 1u);
    EXPECT_EQ(report.Events()[0].kind, "upgrade");
    EXPECT_EQ(report.Events()[0].label, "Walking speed 1");
    EXPECT_LT(report.CompleteAt(), 0) << "a hiring spot without a cap always has a waiter to sell";
}

}  // namespace
