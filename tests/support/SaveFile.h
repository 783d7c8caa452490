#pragma once
// Helpers shared by the game-level tests: a real save file that outlives one TestWorld (a
// "restart" is a new TestWorld on the same file), seeding it before a start, and counting
// what the silent audio device and the haptics recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/haptics/Haptics.h"
#include "engine/runtime/Engine.h"
#include "engine/store/KeyValueStore.h"

namespace testing_support {

/// A save file in the test temp folder, removed with SQLite's side files before and after.
class SaveFile {
public:
    explicit SaveFile(const std::string& name)
        : path_(::testing::TempDir() + "/restaurant-" + name + "-" + std::to_string(getpid()) + ".db") {
        Remove();
    }
    ~SaveFile() { Remove(); }
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    const std::string& Path() const { return path_; }

    /// Writes progress as an earlier play would have left it (flushed when the store closes).
    void Seed(const std::function<void(eng::KeyValueStore&)>& write) const {
        auto store = eng::KeyValueStore::Open(path_);
        write(*store);
    }

private:
    void Remove() const {
        for (const char* side : {"", "-wal", "-shm", "-journal"}) std::remove((path_ + side).c_str());
    }
    std::string path_;
};

/// How many times `clip` was started on any source.
inline int Plays(eng::Engine& engine, const std::string& clip) {
    int n = 0;
    for (auto& r : engine.Audio().Records())
        if (r.clip == clip) ++n;
    return n;
}

inline int Vibrations(eng::Engine& engine) { return static_cast<int>(engine.GetHaptics().Records().size()); }

}  // namespace testing_support
