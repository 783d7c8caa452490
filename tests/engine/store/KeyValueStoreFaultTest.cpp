// The save file meeting a misbehaving disk or another program during play, with a file layer
// under SQLite that fails on demand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FaultFileLayer.h"
#include "StoreTestFiles.h"
#include "engine/store/KeyValueStore.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using Disk = std::map<std::string, StoreValue>;

struct FakeClock {
    double now = 0.0;
    KeyValueStore::Clock Fn() {
        return [this] { return now; };
    }
};

// What an earlier play left: about 8 KB of progress.
void SeedProgress(KeyValueStore& store) {
    store.SetInt("money", 1000);
    for (int i = 1; i <= 12; ++i) {
        store.SetInt(std::to_string(i) + "_remaining", 100 * i);
        store.SetString(std::to_string(i) + "_unlocked", std::string(400, 'p'));
    }
}

Disk InMemory(const KeyValueStore& store) {
    Disk disk;
    for (const auto& [key, value] : store.Entries()) disk.emplace(key, value);
    return disk;
}

struct Play {
    test::TempFolder folder;
    std::string path = folder.File("progress.db");
    test::FaultFileLayer layer{folder.Path()};
    FakeClock clock;
    std::unique_ptr<KeyValueStore> store;
    std::vector<std::string> reports;

    Play() {
        store = KeyValueStore::Open(path, clock.Fn());
        store->SetErrorHandler([this](const std::string& line) { reports.push_back(line); });
        SeedProgress(*store);
        EXPECT_TRUE(store->Flush());
    }
    // One second of play: the money changes every frame, Tick runs every frame.
    void PlaySecond() {
        for (int frame = 0; frame < 10; ++frame) {
            clock.now += 0.1;
            store->SetInt("money", store->GetInt("money") + 1);
            store->Tick();
        }
    }
};

void WriteOtherSave(const std::string& path) {
    auto other = KeyValueStore::Open(path);
    other->SetInt("money", 7);
}

struct FaultCase {
    const char* name;
    std::function<void(Play&)> start;
    std::function<void(Play&)> clear;  // nothing: the store mends it by itself
    const char* problem;               // what the HUD names while it lasts; "" when mended at once
};

TEST(KeyValueStoreFaults, SavingGoesOnOrSaysWhyAndResumesWhenTheFaultClears) {
    const FaultCase cases[] = {
        {"save deleted", [](Play& p) { fs::remove(p.path); }, nullptr, ""},
        {"save and its side files deleted",
         [](Play& p) {
             for (const char* side : {"", "-wal", "-shm"}) fs::remove(p.path + side);
         },
         nullptr, ""},
        {"save replaced by another file",
         [](Play& p) {
             const std::string elsewhere = p.folder.File("elsewhere.db");
             WriteOtherSave(elsewhere);
             fs::rename(elsewhere, p.path);
         },
         nullptr, ""},
        {"log deleted", [](Play& p) { fs::remove(p.path + "-wal"); }, nullptr, ""},
        // Writes into room the log already has go on; the fault shows when the save grows.
        {"disk full",
         [](Play& p) {
             p.layer.FillDisk();
             p.store->SetString("note", std::string(200 * 1024, 'n'));
         },
         [](Play& p) { p.layer.SetDiskBytes(0); }, "disk full"},
        {"EIO", [](Play& p) { p.layer.SetEio(true); }, [](Play& p) { p.layer.SetEio(false); }, "disk I/O error"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        play.PlaySecond();
        c.start(play);
        play.PlaySecond();
        EXPECT_EQ(play.store->SaveProblem(), c.problem);
        if (c.clear) {
            EXPECT_TRUE(play.store->HasPendingChanges());
            ASSERT_EQ(play.reports.size(), 1u);
            EXPECT_NE(play.reports[0].find(c.problem), std::string::npos) << play.reports[0];
            play.PlaySecond();  // still failing: one report for the whole streak
            EXPECT_EQ(play.reports.size(), 1u);
            c.clear(play);
            play.PlaySecond();
        }
        EXPECT_EQ(play.store->SaveProblem(), "");
        ASSERT_TRUE(play.store->Flush());
        // What another reader finds in the file while the game still runs, then after it ends.
        const Disk expected = InMemory(*play.store);
        EXPECT_EQ(play.store->GetInt("money"), 1000 + (c.clear ? 40 : 20));
        EXPECT_EQ(test::ReadDisk(play.path), expected);
        play.store.reset();
        EXPECT_EQ(test::ReadDisk(play.path), expected);
        EXPECT_EQ(test::IntegrityCheck(play.path), "ok");
    }
}

TEST(KeyValueStoreFaults, ASmallDiskHoldsHalfAnHourOfPlay) {
    Play play;
    play.layer.SetDiskBytes(640 * 1024);
    for (int second = 0; second < 30 * 60; ++second) {
        play.PlaySecond();
        ASSERT_EQ(play.store->SaveProblem(), "") << "after " << second << " s, with " << play.layer.UsedBytes()
                                                 << " bytes on disk";
    }
    ASSERT_TRUE(play.store->Flush());
    EXPECT_EQ(test::ReadDisk(play.path).at("money"), StoreValue(1000 + 30 * 60 * 10));
}

TEST(KeyValueStoreFaults, AFullDiskOrEioAtStartIsNamed) {
    const std::pair<const char*, std::function<void(test::FaultFileLayer&)>> cases[] = {
        {"the disk is full", [](test::FaultFileLayer& l) { l.FillDisk(); }},
        {"the disk reported an I/O error", [](test::FaultFileLayer& l) { l.SetEio(true); }},
    };
    for (const auto& [cause, inject] : cases) {
        SCOPED_TRACE(cause);
        test::TempFolder folder;
        const std::string path = folder.File("progress.db");
        SeedProgress(*KeyValueStore::Open(path));
        const auto before = test::Snapshot(folder.Path());
        test::FaultFileLayer layer(folder.Path());
        inject(layer);
        std::string message;
        try {
            KeyValueStore::Open(path);
        } catch (const StoreError& error) {
            message = error.what();
        }
        // Either it opens (a full disk need not stop a read) or it says what is wrong.
        if (!message.empty()) {
            EXPECT_NE(message.find(path + " cannot be opened: " + cause), std::string::npos) << message;
            EXPECT_EQ(message.find("not readable"), std::string::npos) << message;
        }
        layer.SetEio(false);
        layer.SetDiskBytes(0);
        const auto after = test::Snapshot(folder.Path());
        EXPECT_TRUE(after == before) << after.size() << " files after: " << message;
    }
}

// A second game on the same save, in a process of its own.
TEST(KeyValueStoreFaults, ASecondProcessIsRefusedAndTouchesNothing) {
    test::TempFolder folder;
    const std::string path = folder.File("progress.db");
    auto first = KeyValueStore::Open(path);
    SeedProgress(*first);
    ASSERT_TRUE(first->Flush());
    const auto before = test::Snapshot(folder.Path());

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string message = "opened";
        try {
            auto second = KeyValueStore::Open(path);
            second->SetInt("money", 50000);
        } catch (const StoreError& error) {
            message = error.what();
        }
        _exit(write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(message.find("save file " + path + " is in use by another running game"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_TRUE(test::Snapshot(folder.Path()) == before);
    first->SetInt("money", 1001);
    EXPECT_TRUE(first->Flush());
    first.reset();
    EXPECT_EQ(test::ReadDisk(path).at("money"), StoreValue(1001));
    // Once the first game has ended the save opens again.
    EXPECT_EQ(KeyValueStore::Open(path)->GetInt("money"), 1001);
}

// The lost log case as it hurt players: the log deleted, more play, then the process killed.
TEST(KeyValueStoreFaults, ADeletedLogThenAKillLosesNothingFlushed) {
    test::TempFolder folder;
    const std::string path = folder.File("progress.db");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = KeyValueStore::Open(path);
        SeedProgress(*store);
        store->SetInt("money", 1);
        if (!store->Flush()) _exit(1);
        fs::remove(path + "-wal");
        store->SetInt("money", 2);
        if (!store->Flush()) _exit(1);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(KeyValueStore::Open(path)->GetInt("money"), 2);
    EXPECT_EQ(test::IntegrityCheck(path), "ok");
}

}  // namespace
}  // namespace eng
