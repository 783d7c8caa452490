/*
 * Checks the balance sweep at two levels. The statistics (quantiles, rows per variant, reading of
 * timelines) are called directly with small hand-made data, while sweeping, argument errors and
 * summarising run the real binary through a shell and are judged by exit code, stderr and the
 * files written. Those files share one folder layout, runs/variant/seed/timeline.json, which a
 * sweep fills and the summarise mode reads back, so a change to it touches both kinds of test.
 */
#include "app/BalanceSweep.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempPath.h"

namespace {

using app::kNever;

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// search or a JSON parse error in the caller.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `args` goes to the shell as it stands, so callers quote their own paths. Each call overwrites
// the same stderr file, hence `err` holds the latest run only; -1 means the command did not exit
// normally.
int RunSweep(const std::string& args, std::string* err = nullptr) {
    const std::string errPath = testing_support::TempPath("sweep_err.txt");
    std::string cmd = std::string("'") + BALANCE_SWEEP_BINARY + "' " + args + " >/dev/null 2>'" + errPath + "'";
    int status = std::system(cmd.c_str());
    if (err) *err = Slurp(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The position in the sorted values is q * (n - 1), with a linear blend between neighbours. For
// {1, never, 2, 3} at 0.5 it is 1.5, halfway from 2 to 3; at 0.9 it is 2.7, between 3 and never,
// which gives never.
TEST(BalanceSweepTest, QuantilesInterpolateAndNeverSortsLast) {
    struct Case {
        std::vector<double> values;
        double q, expected;
    } cases[] = {
        {{5}, 0.9, 5},
        {{10, 0, 20}, 0.5, 10},
        {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0.1, 10},
        {{0, 10}, 0.25, 2.5},
        {{1, kNever, 2, 3}, 0.5, 2.5},
        {{1, kNever, 2, 3}, 0.9, kNever},
        {{kNever, kNever}, 0.1, kNever},
    };
    for (const Case& c : cases) EXPECT_EQ(app::Quantile(c.values, c.q), c.expected) << c.q;
}

TEST(BalanceSweepTest, RowsPerVariantInOrderOfTheMedianWithMissedEventsCountedAsNever) {
    std::vector<app::SweepRun> runs = {
        {"cheap", 1, {{"unlock A", 10}, {"unlock B", 100}}},
        {"cheap", 2, {{"unlock A", 20}}},
        {"dear", 1, {{"unlock A", 50}, {"unlock B", 60}}},
    };
    // Each variant gets a row for both events, and a variant's rows run from the earliest median
    // to the latest. Cheap's unlock A has 10 and 20, so its median is 15; unlock B has 100 and a
    // never, so it comes after.
    const auto rows = app::SummariseSweep(runs);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].variant + " " + rows[0].name, "cheap unlock A");
    EXPECT_EQ(rows[0].reached, 2);
    EXPECT_DOUBLE_EQ(rows[0].p50, 15);
    EXPECT_EQ(rows[1].name, "unlock B");
    // Seed 2 of cheap has no unlock B: it lowers `reached` but still counts in `runs`.
    EXPECT_EQ(rows[1].reached, 1);
    EXPECT_EQ(rows[1].runs, 2);
    // Between a time and a never every percentile is never: the band runs off the chart.
    EXPECT_EQ(rows[1].p10, kNever);
    EXPECT_EQ(rows[2].variant + " " + rows[2].name, "dear unlock A");
    EXPECT_EQ(rows[3].variant + " " + rows[3].name, "dear unlock B");
}

TEST(BalanceSweepTest, ATimelineWithoutEventsIsRefused) {
    // In turn: no JSON at all, no object at the top, no events list, and an event lacking its kind
    // and label.
    for (const char* text : {"", "[]", "{\"seconds\": 3}", "{\"events\": [{\"t\": 1}]}"})
        EXPECT_THROW(app::ReadTimelineEvents(text), std::runtime_error) << text;
    const auto events = app::ReadTimelineEvents(R"({"events": [{"t": 1.5, "kind": "hire", "label": "Spot waiter 1"}]})");
    ASSERT_EQ(events.size(), 1u);
    // The name joins kind and label, so runs are matched on exactly this text.
    EXPECT_EQ(events[0].name, "hire Spot waiter 1");
}

// Three seeds of the bot for a minute and a half of play, side by side: every seed pays the first
// table, and the report says so in its table, its data and its chart.
TEST(BalanceSweepTest, SweepsSeedsInParallelAndReportsEachUnlock) {
    const std::string dir = testing_support::TempPath("sweep");
    std::string err;
    ASSERT_EQ(RunSweep("--out '" + dir + "' --seeds 1-3 --seconds 90 --jobs 3", &err), 0) << err;
    const auto rows = nlohmann::json::parse(Slurp(dir + "/sweep.json"));
    // Without this flag the loop would pass even if no row was about the first table.
    bool sawFirstTable = false;
    for (const auto& r : rows) {
        EXPECT_EQ(r["runs"], 3);
        if (r["event"] == "unlock BuyPoint0 (Table4)") {
            sawFirstTable = true;
            // With all three seeds reaching it, no percentile can be never, so the three are plain
            // times that can be compared.
            EXPECT_EQ(r["reached"], 3);
            EXPECT_LE(r["p10"].get<double>(), r["p50"].get<double>());
            EXPECT_LE(r["p50"].get<double>(), r["p90"].get<double>());
            EXPECT_GT(r["p10"].get<double>(), 0);
        }
    }
    EXPECT_TRUE(sawFirstTable) << Slurp(dir + "/sweep.md");
    // A sweep given no --variant files its runs under the name "default".
    EXPECT_NE(Slurp(dir + "/sweep.md").find("| default | unlock BuyPoint0 (Table4) | 3/3 |"), std::string::npos);
    EXPECT_NE(Slurp(dir + "/bands.svg").find("unlock BuyPoint0 (Table4)"), std::string::npos);
    EXPECT_FALSE(Slurp(dir + "/runs/default/2/timeline.json").empty());
}

TEST(BalanceSweepTest, BadArgumentsAndFailedRunsAreSaid) {
    std::string err;
    // Exit code 2 stands for a request refused outright, 1 for a sweep in which some run failed.
    EXPECT_EQ(RunSweep("--seeds 1-3", &err), 2);
    EXPECT_NE(err.find("--out DIR is required"), std::string::npos) << err;
    EXPECT_EQ(RunSweep("--out /nope/a/b", &err), 2);
    EXPECT_EQ(RunSweep("--out x --seeds 5-2", &err), 2);
    EXPECT_EQ(RunSweep("--out x --variant =a.json", &err), 2);
    // A variant whose scene cannot load fails its runs: exit 1, naming the run's log.
    const std::string dir = testing_support::TempPath("sweep_bad");
    EXPECT_EQ(RunSweep("--out '" + dir + "' --seeds 1 --seconds 5 --variant broken=/nope.json", &err), 1);
    EXPECT_NE(err.find("broken seed 1 failed"), std::string::npos) << err;
}

// Summarising only reads the runs already in the folder (from earlier sweeps, or gathered
// from other machines): nothing runs, and a run that cannot be read is named.
TEST(BalanceSweepTest, SummariseOnlyReportsTheRunsAlreadyThere) {
    const std::string dir = testing_support::TempPath("sweep_summary");
    // Leftovers of an earlier test run would add to the counts, so the folder is emptied first.
    // The folder dear/notes is not named by a seed: the exit code 0 below shows that it is passed
    // over instead of being reported as a run without a timeline.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/runs/cheap/1' '" + dir + "/runs/cheap/2' '" + dir +
                           "/runs/dear/1' '" + dir + "/runs/dear/notes'").c_str()),
              0);
    // Writes a one-event timeline; the run's folder must already exist, as a file stream creates
    // none.
    auto run = [&](const std::string& at, double t) {
        std::ofstream(dir + "/runs/" + at + "/timeline.json")
            << R"({"seconds": 600, "events": [{"t": )" << t << R"(, "kind": "unlock", "label": "Table4", "money": 0}]})";
    };
    run("cheap/1", 20);
    run("cheap/2", 40);
    run("dear/1", 90);
    std::string err;
    ASSERT_EQ(RunSweep("--out '" + dir + "' --summarise", &err), 0) << err;
    const auto rows = nlohmann::json::parse(Slurp(dir + "/sweep.json"));
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["variant"], "cheap");
    EXPECT_EQ(rows[0]["runs"], 2);
    // Halfway between the two seeds' 20 and 40.
    EXPECT_DOUBLE_EQ(rows[0]["p50"].get<double>(), 30);
    EXPECT_EQ(rows[1]["variant"], "dear");
    EXPECT_DOUBLE_EQ(rows[1]["p50"].get<double>(), 90);
    // A seed folder without its report: said, and the rest still summarised.
    ASSERT_EQ(std::system(("mkdir '" + dir + "/runs/dear/2'").c_str()), 0);
    EXPECT_EQ(RunSweep("--out '" + dir + "' --summarise", &err), 1);
    EXPECT_NE(err.find("runs/dear/2/timeline.json: missing"), std::string::npos) << err;
    // The failed exit does not keep the readable runs from being written out again.
    EXPECT_EQ(nlohmann::json::parse(Slurp(dir + "/sweep.json")).size(), 2u);
    // Summarising plays nothing, so a variant to play is refused, as is a folder that does not
    // exist.
    EXPECT_EQ(RunSweep("--out '" + dir + "' --summarise --variant a=b.json", &err), 2);
    EXPECT_EQ(RunSweep("--out '" + dir + "/none' --summarise", &err), 2);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
