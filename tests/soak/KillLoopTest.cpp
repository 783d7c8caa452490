// The real executable plays with the bot on one save and is killed (SIGKILL) at random
// moments, many times. After every kill the save must be a sound database, load in the next
// run, and hold nothing less than what the game had more than one write-behind window before
// the kill.
//
// That last bound is exact, not estimated: the bot's input is recorded as it happens (each
// event line is flushed), so the test knows a game time the run had certainly reached at a
// given wall-clock moment. Play is deterministic from a save and a seed, so replaying the
// same start to that game time gives the progress the game held then. A change is written by
// the first frame after its window ends; once a frame has demonstrably run after that (two
// newer event lines appeared), the change must be on disk. A machine too busy to run the game
// in time therefore weakens the bound but never fails it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/store/KeyValueStore.h"
#include "tests/soak/SoakSupport.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

/// Opens a copy of the save as the kill left it (main file and journal, not the shared-memory
/// index, which SQLite rebuilds), checks it and reads every entry.
bool ReadSnapshot(const std::string& dir, const std::string& save, soak::SavedEntries& entries, std::string& error) {
    std::string copy = dir + "/snapshot.db";
    for (const char* side : {"", "-wal", "-shm", "-journal"}) std::remove((copy + side).c_str());
    if (!fs::exists(save)) return true;  // killed before the file was made: nothing saved
    fs::copy_file(save, copy);
    if (fs::exists(save + "-wal")) fs::copy_file(save + "-wal", copy + "-wal");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = std::string("open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            error += std::string(sql) + ": " + sqlite3_errmsg(db) + "; ";
            return;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
        if (rc != SQLITE_DONE) error += std::string(sql) + ": " + sqlite3_errmsg(db) + "; ";
        sqlite3_finalize(st);
    };
    std::string integrity;
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        integrity += ' ';
    });
    if (integrity != "ok ") error += "integrity_check: " + integrity;
    bool hasTable = false;
    each("SELECT name FROM sqlite_master WHERE type='table' AND name='kv'", [&](sqlite3_stmt*) { hasTable = true; });
    if (hasTable) {
        each("SELECT key, ival, sval FROM kv", [&](sqlite3_stmt* st) {
            soak::Saved s;
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            s.isInt = sqlite3_column_type(st, 1) == SQLITE_INTEGER;
            s.ival = sqlite3_column_int64(st, 1);
            if (sqlite3_column_type(st, 2) == SQLITE_TEXT) s.sval = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            entries[key] = s;
        });
    }
    sqlite3_close(db);
    return error.empty();
}

/// Copies the save (a clean one: the last run exited normally) so the start can be replayed.
void CopySave(const std::string& from, const std::string& to) {
    for (const char* side : {"", "-wal", "-shm", "-journal"}) std::remove((to + side).c_str());
    if (fs::exists(from)) fs::copy_file(from, to);
    if (fs::exists(from + "-wal")) fs::copy_file(from + "-wal", to + "-wal");
}

/// The game time of the last complete event line of a recording ("0.517 move 360 380").
double LastRecordedTime(const std::string& text) {
    size_t end = text.rfind('\n');
    if (end == std::string::npos) return -1;
    size_t begin = text.rfind('\n', end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::string line = text.substr(begin, end - begin);
    if (line.empty() || line[0] == '#') return -1;
    return std::strtod(line.c_str(), nullptr);
}

std::string Frames(long frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", frames / 60.0);
    return buf;
}

TEST(KillLoopTest, SaveSurvivesSigkillAtRandomMoments) {
    const int kills = static_cast<int>(soak::EnvNumber("RESTAURANT_KILL_COUNT", soak::LongMode() ? 100 : 30));
    std::random_device device;
    const uint64_t seed = static_cast<uint64_t>(soak::EnvNumber("RESTAURANT_KILL_SEED", device()));
    std::printf("kill loop: %d kills, seed %llu (RESTAURANT_KILL_SEED=%llu repeats the kill moments)\n", kills,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::mt19937_64 random(seed);
    // Most kills come during play (timed from the bot's first input, so a slow start under the
    // sanitizers does not eat the play); some come while the game is still starting.
    std::uniform_real_distribution<double> playFor(0.0, 1.5), startFraction(0.0, 1.0);
    std::bernoulli_distribution duringStart(0.2);
    double startUp = 0.05;  // wall time to the first input, as last measured
    // The write-behind window, and a little for the clocks of two processes.
    const double window = eng::KeyValueStore::kWriteBehindSeconds + 0.02;

    std::string dirTemplate = ::testing::TempDir() + "/kill_loop_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::string dir = dirTemplate;
    const std::string save = dir + "/progress.db", start = dir + "/start.db";
    const std::string record = dir + "/run.replay", out = dir + "/out.txt", err = dir + "/err.txt";
    const std::string runErr = dir + "/run-err.txt";
    const soak::SceneSpots spots = soak::ReadSceneSpots(std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json");
    ASSERT_FALSE(spots.buyPointPrice.empty());

    long long lastSaved = 0, mostEarnedInWindow = 0;
    int bounded = 0, emptySaves = 0, startKills = 0;
    const auto t0 = Clock::now();
    for (int k = 1; k <= kills; ++k) {
        const bool early = duringStart(random);
        const double fraction = startFraction(random), play = playFor(random);
        const unsigned gameSeed = static_cast<unsigned>(random() % 1000) + 1;
        SCOPED_TRACE("kill " + std::to_string(k) + (early ? " while starting" : " after " + std::to_string(play) + " s of play") +
                     ", game seed " + std::to_string(gameSeed));
        CopySave(save, start);
        std::remove(record.c_str());

        // Play until killed; note (wall time, game time reached) as the recording grows.
        std::vector<std::pair<double, double>> reached;
        {
            soak::Process run({"--headless", "--autoplay", "--seconds", "100000", "--seed", std::to_string(gameSeed),
                               "--save", save, "--record", record},
                              out, runErr);
            ASSERT_TRUE(run.Started());
            const auto began = Clock::now();
            double moment = early ? fraction * startUp : 1e9;
            while (Since(began) < moment) {
                ASSERT_FALSE(run.Exited()) << "the run ended before it was killed (" << soak::DescribeStatus(run.Status())
                                           << "): " << soak::Slurp(runErr);
                double t = LastRecordedTime(soak::Slurp(record));
                if (t > 0) {
                    if (reached.empty() && !early) {
                        startUp = Since(began);
                        moment = startUp + play;
                    }
                    reached.emplace_back(Since(began), t);
                }
                ASSERT_LT(Since(began), 60.0) << "no input from the bot within a minute: " << soak::Slurp(runErr);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
            const double killedAt = Since(began);
            run.Kill();
            int status = run.Wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the run was not killed but " << soak::DescribeStatus(status) << ": " << soak::Slurp(runErr);
            // The latest game time whose changes a later frame must have written: the window
            // from seeing it ended, and then two newer lines showed a whole frame running.
            double safeGameTime = -1, safeWall = -1;
            for (size_t a = reached.size(); a-- > 0 && safeGameTime < 0;) {
                size_t f = a;
                while (f < reached.size() && reached[f].first < reached[a].first + window) ++f;
                int newer = 0;
                double last = f < reached.size() ? reached[f].second : 1e18;
                for (size_t i = f + 1; i < reached.size(); ++i)
                    if (reached[i].second > last) {
                        last = reached[i].second;
                        ++newer;
                    }
                if (newer >= 2) {
                    safeGameTime = reached[a].second;
                    safeWall = reached[a].first;
                }
            }
            reached.assign(1, {killedAt - safeWall, safeGameTime});
            if (early) ++startKills;
        }

        // The file as the kill left it.
        soak::SavedEntries entries;
        std::string error;
        ASSERT_TRUE(ReadSnapshot(dir, save, entries, error)) << error;
        std::string problems;
        soak::Progress saved = soak::ProgressOf(entries, spots, &problems);
        EXPECT_EQ(problems, "") << "after kill " << k;
        // Notes add 2 and spending moves money without changing the sum, so a save whose writes
        // of one event were torn apart shows an odd total (until an upgrade makes notes worth 3).
        if (soak::NotesEvenSoFar(entries, spots)) {
            EXPECT_EQ(saved.Total() % 2, 0) << "after kill " << k << ": " << saved.Describe();
        }
        EXPECT_GE(saved.Total(), lastSaved) << "after kill " << k << " the save went back: " << saved.Describe();
        if (entries.empty()) ++emptySaves;

        // The next start loads it: exit 0 and the same progress in memory.
        {
            std::string state = dir + "/state.json";
            std::remove(state.c_str());
            soak::Process check({"--headless", "--seconds", "0.05", "--save", save, "--state-out", state}, out, err);
            int status = check.Wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "the save does not load after kill " << k << ": " << soak::DescribeStatus(status) << ": "
                << soak::Slurp(err);
            soak::Progress loaded = soak::ProgressOf(soak::EntriesOfState(nlohmann::json::parse(soak::Slurp(state))), spots);
            EXPECT_EQ(loaded.Total(), saved.Total()) << "loaded " << loaded.Describe() << ", file " << saved.Describe();
        }

        // Replay the same start to the game time the run had reached a window before the kill.
        const double safeGameTime = reached.front().second;
        if (safeGameTime > 0) {
            long frames = static_cast<long>(std::floor(safeGameTime * 60.0 + 1e-6)) - 1;
            if (frames > 0) {
                std::string state = dir + "/replayed.json";
                std::remove(state.c_str());
                std::string replaySave = dir + "/replay.db";
                CopySave(start, replaySave);
                soak::Process replay({"--headless", "--autoplay", "--seconds", Frames(frames), "--seed",
                                      std::to_string(gameSeed), "--save", replaySave, "--state-out", state},
                                     out, err);
                int status = replay.Wait();
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << soak::Slurp(err);
                soak::Progress then =
                    soak::ProgressOf(soak::EntriesOfState(nlohmann::json::parse(soak::Slurp(state))), spots);
                EXPECT_GE(saved.Total(), then.Total())
                    << "after kill " << k << " the save lost progress older than the write-behind window: at game time "
                    << frames / 60.0 << " s (reached " << reached.front().first
                    << " s before the kill, and frames ran after its window) the game held " << then.Describe()
                    << ", the save holds " << saved.Describe() << "; the run said: " << soak::Slurp(runErr);
                mostEarnedInWindow = std::max(mostEarnedInWindow, saved.Total() - then.Total());
                ++bounded;
            }
        }
        lastSaved = saved.Total();
        if (HasFatalFailure()) break;
    }
    std::printf("kill loop: %d kills in %.1f s (%d while starting), %d with the window bound replayed, %d left no "
                "entries; final progress %lld; most earned between the bound and the kill %lld\n",
                kills, Since(t0), startKills, bounded, emptySaves, lastSaved, mostEarnedInWindow);
    EXPECT_GT(lastSaved, 0) << "the runs never saved any money: the loop tested nothing";
    EXPECT_GE(bounded, kills / 5) << "too few kills came late enough to check the write-behind bound";
    fs::remove_all(dir);
}

}  // namespace
