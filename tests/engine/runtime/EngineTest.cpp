/*
 * Runs engines on a one-object scene file and checks what a reload replaces and what it keeps. The
 * engine tests write their scene to a temporary path, build an engine from Config and load it; the
 * reload tests then drive it with Frame, which carries out a requested reload. The Spinner's angle
 * belongs to the scene and starts again, while game time, the save store and the random source run
 * on. The last test uses bare scenes to show how services are found with and without a provider.
 */
#include "engine/runtime/Engine.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/runtime/Spinner.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TempPath.h"

namespace eng {
namespace {

// A spinner that turns a quarter turn a second: its angle tells how long its scene has run.
const char* kScene = R"({"objects": [{"name": "Top", "components": [{"type": "Spinner", "degreesPerSecond": [0, 90, 0]}]}]})";

// The stream is a temporary, so the file is flushed and closed before the path is returned.
// Writing the same name again replaces the text, which is how the reload test changes a scene
// under a running engine.
std::string WriteScene(const std::string& name, const std::string& text) {
    std::string path = testing_support::TempPath(name);
    std::ofstream(path) << text;
    return path;
}

EngineConfig Config(const std::string& scene) {
    RegisterEngineComponents();
    EngineConfig c;
    c.scenePath = scene;
    return c;
}

// Asks the engine for its scene on each call, so it reads the new scene after a reload. The scene
// must hold a Spinner, since the result of FindFirst is used at once.
float Yaw(Engine& e) { return e.GetScene().FindFirst<Spinner>()->transform().LocalEulerAngles().y; }

TEST(EngineTest, AReloadTheFileNoLongerAllowsKeepsTheRunningSceneAndALaterOneSucceeds) {
    const std::string path = WriteScene("engine_reload.json", kScene);
    Engine engine(Config(path));
    engine.LoadScene();
    // Sixty frames of 1/60 s at 90 degrees a second make 90 degrees. One frame is 1.5 degrees, so
    // the tolerance of 0.5 notices a single frame too many or too few.
    for (int i = 0; i < 60; ++i) engine.Frame({});
    Scene* before = &engine.GetScene();
    const float yaw = Yaw(engine);
    EXPECT_NEAR(yaw, 90, 0.5);

    WriteScene("engine_reload.json", R"({"objects": [{"name": "Broken", "components": [{"type": "NoSuchClass"}]}]})");
    engine.GetScene().RequestReload();
    testing::internal::CaptureStderr();
    engine.Frame({});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine.ReloadCount(), 0);
    EXPECT_EQ(&engine.GetScene(), before) << "the running scene goes on";
    EXPECT_FALSE(engine.GetScene().ReloadRequested()) << "not retried every frame";
    EXPECT_NE(said.find("reload refused"), std::string::npos) << said;
    EXPECT_NE(said.find("NoSuchClass"), std::string::npos) << said;
    engine.Frame({});
    EXPECT_GT(Yaw(engine), yaw) << "and keeps playing";

    WriteScene("engine_reload.json", kScene);
    engine.GetScene().RequestReload();
    engine.Frame({});
    EXPECT_EQ(engine.ReloadCount(), 1);
    EXPECT_NEAR(Yaw(engine), 0, 1e-3) << "a fresh scene, not yet stepped";
    // 60 frames, the refused reload, the frame after it and the successful reload make 63, so a
    // frame that reloads counts as well.
    EXPECT_NEAR(engine.GameTime(), 63.0 / 60.0, 1e-6) << "game time runs on across reloads";
    std::remove(path.c_str());
}

TEST(EngineTest, SavedProgressAndTheRandomSourceOutliveAReload) {
    const std::string path = WriteScene("engine_services.json", kScene);
    const std::string save = testing_support::TempPath("engine_services.db");
    std::remove(save.c_str());
    EngineConfig config = Config(path);
    config.savePath = save;
    config.seed = 7;
    Engine engine(config);
    engine.LoadScene();
    engine.GetScene().Service<KeyValueStore>().SetInt("coins", 12);
    const int first = engine.GetScene().random().Range(0, 1000000);
    engine.GetScene().RequestReload();
    engine.Frame({});
    ASSERT_EQ(engine.ReloadCount(), 1);
    EXPECT_EQ(engine.GetScene().Service<KeyValueStore>().GetInt("coins", 0), 12);
    EXPECT_EQ(&engine.GetScene().Service<KeyValueStore>(), &engine.Store()) << "the engine's store, not a stand-in";
    // Repeats the engine's seed and its first draw, so the next number here is the second of the
    // sequence. A reload that seeded afresh would give the first one again.
    Random fresh(7);
    fresh.Range(0, 1000000);
    EXPECT_EQ(engine.GetScene().random().Range(0, 1000000), fresh.Range(0, 1000000)) << "the sequence goes on";
    EXPECT_NE(first, -1);
    EXPECT_EQ(engine.DumpState()["store"]["coins"], 12);
    {
        // The reload wrote it to the file already (read beside the engine, which holds the save).
        sqlite3* db = nullptr;
        // Read-only opening does not create a missing database, so this fails if the save was
        // never written.
        ASSERT_EQ(sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* coins = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ival FROM kv WHERE key = 'coins'", -1, &coins, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(coins), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(coins, 0), 12);
        // A connection with an unfinalized statement refuses to close, so the statement goes
        // first.
        sqlite3_finalize(coins);
        sqlite3_close(db);
    }
    std::remove(save.c_str());
    std::remove(path.c_str());
}

TEST(EngineTest, WithoutDevicesItPlaysSilentlyAndKeepsRecords) {
    const std::string path = WriteScene("engine_devices.json", kScene);
    Engine engine(Config(path));
    engine.LoadScene();
    EXPECT_EQ(engine.Audio().DriverName(), "silent");
    EXPECT_TRUE(engine.Audio().KeepsRecords());
    EXPECT_TRUE(engine.GetHaptics().KeepsRecords());
    EXPECT_EQ(&engine.GetScene().Service<AudioDevice>(), &engine.Audio());
    EXPECT_EQ(&engine.GetScene().Service<Haptics>(), &engine.GetHaptics());
    std::remove(path.c_str());
}

// A scene made without an engine (a test's, a tool's) still has every service, working.
TEST(SceneServicesTest, WithoutProvidersEveryServiceIsAWorkingStandIn) {
    Scene scene;
    KeyValueStore& store = scene.Service<KeyValueStore>();
    store.SetInt("k", 3);
    EXPECT_EQ(scene.Service<KeyValueStore>().GetInt("k", 0), 3) << "one stand-in for the scene's life";
    const Input& input = scene.Service<Input>();
    EXPECT_EQ(input.ScreenWidth(), 720);
    EXPECT_FALSE(input.GetPointer());
    AudioDevice& audio = scene.Service<AudioDevice>();
    EXPECT_EQ(audio.DriverName(), "silent");
    Haptics& haptics = scene.Service<Haptics>();
    haptics.Vibrate(30);
    EXPECT_EQ(haptics.Records().size(), 1u);
    EXPECT_EQ(scene.FindService<Input>(), nullptr) << "none was provided";

    // Locals are destroyed in reverse order, so the scene goes before the input and the services
    // it was given.
    Services services;
    Input provided(100, 200);
    services.Provide<Input>(&provided);
    Scene withInput(&services);
    EXPECT_EQ(&withInput.Service<Input>(), &provided);
    EXPECT_EQ(withInput.FindService<Input>(), &provided);
}

}  // namespace
}  // namespace eng
