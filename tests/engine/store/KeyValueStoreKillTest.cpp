/*
 * Checks that a store survives its process being killed at an arbitrary moment. Each round forks a
 * writer that sends the number of each step it knows is saved through a pipe. The parent notes the
 * latest number, kills the writer, then reopens the file and compares it with that number. Every
 * value written in a step derives from the step's counter, so a mix of two steps shows up as a
 * mismatch.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "StoreTestFiles.h"
#include "engine/store/KeyValueStore.h"

namespace eng {
namespace {

constexpr int kMirrors = 8;

// Step 27 gives 3000 times 'b' followed by "27"; the number tells apart steps that share a letter.
std::string Blob(std::int32_t i) { return std::string(3000, static_cast<char>('a' + i % 26)) + std::to_string(i); }

// The game's pattern, flat out: a few keys set every step, Tick every step, an explicit Flush
// now and then. Writes to `report` every value it knows is on disk. Never returns.
[[noreturn]] void WriteUntilKilled(const std::string& path, int report) {
    try {
        auto store = KeyValueStore::Open(path);
        const auto start = std::chrono::steady_clock::now();
        // Counting on from the stored value keeps the reports rising from round to round, which
        // the parent relies on to spot a new one.
        for (std::int32_t i = store->GetInt("counter") + 1;; ++i) {
            store->SetInt("counter", i);
            for (int k = 0; k < kMirrors; ++k) store->SetInt("mirror " + std::to_string(k), -i - k);
            store->SetString("blob", Blob(i));
            bool flushed = false;
            if (i % 16 == 0) {
                flushed = store->Flush();
            } else {
                store->Tick();
                // Tick need not save on every step, so only a store with nothing pending counts as
                // flushed.
                flushed = !store->HasPendingChanges();
            }
            // Reported after the save, so a number in the pipe is a lower bound for the file. A
            // write this small to a pipe is atomic, so the kill cannot split it.
            if (flushed && write(report, &i, sizeof i) != sizeof i) _exit(4);
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) _exit(2);
        }
    } catch (...) {
        _exit(3);
    }
}

TEST(KeyValueStoreKill, KilledWriterLosesNothingReportedAndLeavesASoundFile) {
    test::TempFolder folder;
    const std::string path = folder.File("progress.db");
    std::int32_t lastReported = 0;
    // Several rounds on the same file, each killed at another point, each resuming from what
    // the previous one left.
    for (const int killAfterMs : {15, 40, 25, 60, 10, 35, 50, 20, 45, 30, 55, 5}) {
        SCOPED_TRACE(killAfterMs);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent holds no open store here, as SQLite connections must not be carried across a
        // fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(path, fds[1]);
        }
        // While the parent kept this end open, the pipe would not report its end after the
        // writer's death.
        close(fds[1]);

        bool killed = false;
        auto readReports = [&](int timeoutMs) {
            pollfd fd{fds[0], POLLIN, 0};
            if (poll(&fd, 1, timeoutMs) <= 0) return false;
            std::int32_t buffer[1024];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) return false;
            const auto count = static_cast<size_t>(got) / sizeof buffer[0];
            // Reports rise, so the last of a batch is the highest: 40 bytes hold ten, and
            // buffer[9] is kept.
            if (count > 0) lastReported = buffer[count - 1];
            return true;
        };
        const std::int32_t before = lastReported;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (lastReported == before && std::chrono::steady_clock::now() < deadline) readReports(100);
        ASSERT_GT(lastReported, before) << "the writer reported no flush";
        // The delay runs from the first report, so the time spent opening the store does not use
        // it up.
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
        while (std::chrono::steady_clock::now() < killAt) readReports(5);
        killed = kill(child, SIGKILL) == 0;
        // Reports still in the pipe were saved before the kill and count too.
        while (readReports(1000)) {
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(killed);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself: " << status;

        auto store = KeyValueStore::Open(path);
        const std::int32_t counter = store->GetInt("counter");
        // The counter may be ahead: a kill between saving step 48 and reporting it leaves 47 as
        // the last report.
        EXPECT_GE(counter, lastReported);
        // One transaction per flush: all keys come from the same step.
        for (int k = 0; k < kMirrors; ++k) EXPECT_EQ(store->GetInt("mirror " + std::to_string(k)), -counter - k);
        EXPECT_EQ(store->GetString("blob"), Blob(counter));
        EXPECT_EQ(test::IntegrityCheck(path), "ok");
        // Takes in steps saved but not reported, so the next round waits for a number beyond them.
        lastReported = counter;
    }
}

}  // namespace
}  // namespace eng
