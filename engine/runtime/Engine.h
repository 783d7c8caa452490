#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/StageTimes.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

namespace eng {

class AudioClips;
class AudioDevice;
class Haptics;
class KeyValueStore;

struct EngineConfig {
    std::string scenePath;
    std::string assetsDir;          ///< asset paths of the scene resolve inside it
    std::string savePath = ":memory:";
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;  ///< seconds per frame of the fixed-step runners
    int screenWidth = 720;
    int screenHeight = 1280;
    /// The calendar clock: the platform's when set, else fixed at `wallClockStart` (0 unless
    /// given) and advancing with game time, so headless runs stay the same run after run.
    bool realWallClock = false;
    std::int64_t wallClockStart = 0;
    /// Frames between checks of the scene's rules (Scene::SetValidateEvery), 0 never; the
    /// build's default unless set.
    uint32_t validateEvery = Scene::kValidateEvery;
};

/// Everything that outlives a scene (saved progress, input, sound, haptics, the random source)
/// and the running scene itself: loads it, steps frames in the fixed order, reloads it at the
/// end of a frame when asked, and dumps state.
class Engine {
public:
    /// Opens the store (StoreError when it cannot be read). `audio` and `haptics` may be
    /// nullptr: a silent, recording device is used then.
    Engine(EngineConfig config, AudioDevice* audio = nullptr, Haptics* haptics = nullptr);
    ~Engine();

    /// Loads the configured scene; LoadError when it is not a valid scene.
    void LoadScene();
    /// One whole frame of `config.frameTime`: input, logic, end of frame.
    void Frame(const std::vector<InputEvent>& events);
    /// What a reload in place hands on from the running scene to the new one, before the new
    /// one's first frame (the player's place, the camera).
    using SceneCarry = std::function<void(Scene& running, Scene& next)>;
    /// Between frames: loads the scene file again and puts it in place of the running scene,
    /// with `carry` (may be empty) run first; the store, input, sound and random source go on.
    /// False when the file does not load: the running scene goes on and `problem` holds the
    /// loader's one-line message (empty when the load was given up for a stop signal).
    bool ReloadInPlace(const SceneCarry& carry, std::string& problem);
    /// The parts of a frame around rendering, for the window runner.
    void BeginFrame(const std::vector<InputEvent>& events, float dt);
    void EndFrame();

    Scene& GetScene() { return *scene_; }
    const Scene& GetScene() const { return *scene_; }
    KeyValueStore& Store() { return *store_; }
    Input& GetInput() { return input_; }
    AudioClips& Clips() { return *clips_; }
    AudioDevice& Audio() { return *audio_; }
    Haptics& GetHaptics() { return *haptics_; }
    Services& GetServices() { return services_; }
    WallClock& Clock() { return wallClock_; }
    const EngineConfig& Config() const { return config_; }
    /// Game seconds since the engine started (continues across reloads; replay times use it).
    double GameTime() const { return gameTime_; }
    uint64_t FrameCount() const { return frames_; }
    int ReloadCount() const { return reloads_; }
    /// Where the frames' stages add their times (this and every later scene); null times
    /// nothing. The caller keeps `times` alive while it is set.
    void SetStageTimes(StageTimes* times);
    StageTimes* GetStageTimes() const { return stageTimes_; }
    /// CPU seconds the last frame's logic took (input to LateUpdate), for the developer overlay.
    double LastLogicSeconds() const { return lastLogicSeconds_; }

    /// The scene's state dump plus "store": every saved key with its value.
    nlohmann::json DumpState() const;
    /// Writes pending saved progress now; false (with the error logged) when it failed.
    bool FlushStore();

private:
    void Reload();
    /// The configured scene file loaded into a new scene; throws LoadError or LoadStopped.
    std::unique_ptr<Scene> LoadFresh();

    EngineConfig config_;
    Services services_;
    Random random_;
    Input input_;
    WallClock wallClock_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<AudioClips> clips_;
    std::unique_ptr<AudioDevice> ownAudio_;
    std::unique_ptr<Haptics> ownHaptics_;
    AudioDevice* audio_;
    Haptics* haptics_;
    std::unique_ptr<Scene> scene_;
    double gameTime_ = 0;
    uint64_t frames_ = 0;
    int reloads_ = 0;
    double lastLogicSeconds_ = 0;
    StageTimes* stageTimes_ = nullptr;
};

}  // namespace eng
