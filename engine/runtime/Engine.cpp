/*
 * Owns what outlives a scene and drives the scene through its frames. The constructor registers
 * the shared services and creates an empty scene, which LoadScene then replaces. A frame is
 * BeginFrame followed by EndFrame: time advances, input is taken in, logic steps, then the scene
 * finishes, the store ticks and a requested reload is carried out. Both kinds of reload build the
 * new scene completely before giving up the running one, so a failed load leaves the game as it
 * was.
 */
#include "engine/runtime/Engine.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/store/KeyValueStore.h"

namespace eng {

// `config_` is declared first, so it is already filled when the members after it read from it.
// Devices passed in stay the caller's; the replacements are owned here.
Engine::Engine(EngineConfig config, AudioDevice* audio, Haptics* haptics)
    : config_(std::move(config)),
      random_(config_.seed),
      input_(config_.screenWidth, config_.screenHeight),
      store_(KeyValueStore::Open(config_.savePath)),
      clips_(std::make_unique<AudioClips>()) {
    if (!audio) {
        ownAudio_ = std::make_unique<SilentAudioDevice>();
        audio = ownAudio_.get();
    }
    if (!haptics) {
        ownHaptics_ = Haptics::MakeFallback();
        haptics = ownHaptics_.get();
    }
    audio_ = audio;
    haptics_ = haptics;
    // Reads the engine's game time at each call, so the device's clock runs on across reloads.
    haptics_->SetClock([this] { return gameTime_; });
    store_->SetErrorHandler([](const std::string& e) { std::fprintf(stderr, "restaurant: %s\n", e.c_str()); });
    services_.Provide<Random>(&random_);
    services_.Provide<Input>(&input_);
    if (config_.realWallClock) wallClock_.SetReal();
    else wallClock_.SetFixed(config_.wallClockStart, [this] { return gameTime_; });
    services_.Provide<WallClock>(&wallClock_);
    services_.Provide<KeyValueStore>(store_.get());
    services_.Provide<AudioClips>(clips_.get());
    services_.Provide<AudioDevice>(audio_);
    services_.Provide<Haptics>(haptics_);
    // An empty scene keeps GetScene and SetStageTimes usable before LoadScene.
    scene_ = std::make_unique<Scene>(&services_);
    scene_->SetValidateEvery(config_.validateEvery);
}

Engine::~Engine() {
    // The scene goes first: its components may still write progress on the way out.
    scene_.reset();
    // Members are destroyed after this body, so without the explicit reset above, this flush would
    // come before the scene's last writes.
    FlushStore();
}

// Stage times and the validation interval are set per scene, so they are applied again here. If
// loading throws, the half-built scene is dropped and `scene_` is untouched.
std::unique_ptr<Scene> Engine::LoadFresh() {
    auto next = std::make_unique<Scene>(&services_);
    LoadOptions options;
    options.assetsDir = config_.assetsDir;
    LoadSceneFile(*next, config_.scenePath, options);
    next->SetStageTimes(stageTimes_);
    next->SetValidateEvery(config_.validateEvery);
    return next;
}

void Engine::LoadScene() { scene_ = LoadFresh(); }

void Engine::SetStageTimes(StageTimes* times) {
    stageTimes_ = times;
    scene_->SetStageTimes(times);
}

void Engine::Frame(const std::vector<InputEvent>& events) {
    BeginFrame(events, config_.frameTime);
    EndFrame();
}

void Engine::BeginFrame(const std::vector<InputEvent>& events, float dt) {
    auto t0 = std::chrono::steady_clock::now();
    // Time moves before the logic runs, so the first frame at 1/60 s already sees about 0.0167.
    gameTime_ += dt;
    ++frames_;
    {
        StageTimer timer(stageTimes_, TimedStage::Input);
        input_.BeginFrame(events);
    }
    scene_->StepLogic(dt);
    lastLogicSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Engine::EndFrame() {
    scene_->EndFrame();
    {
        StageTimer timer(stageTimes_, TimedStage::Store);
        store_->Tick();
    }
    // Comes last, when no scene code is running any more, because it may destroy the current
    // scene.
    if (scene_->ReloadRequested()) Reload();
}

void Engine::Reload() {
    FlushStore();
    std::unique_ptr<Scene> next;
    try {
        next = LoadFresh();
    } catch (const LoadError& e) {
        // The file changed under us and no longer loads: keep playing the scene we have.
        std::fprintf(stderr, "restaurant: reload refused, the running scene goes on: %s\n", e.what());
        // Withdraws the request, so that EndFrame does not attempt the same load again after the
        // next frame.
        scene_->CancelReload();
        return;
    } catch (const LoadStopped&) {
        // Asked to stop: the running scene ends the run as it would have without the reload.
        scene_->CancelReload();
        return;
    }
    // The old scene is freed before the new one's first frame, as a fresh start would.
    scene_ = std::move(next);
    ++reloads_;
}

bool Engine::ReloadInPlace(const SceneCarry& carry, std::string& problem) {
    // Cleared first so that a stopped load returns false with an empty message, which tells it
    // apart from a failed one.
    problem.clear();
    FlushStore();
    std::unique_ptr<Scene> next;
    try {
        next = LoadFresh();
    } catch (const LoadError& e) {
        problem = e.what();
        return false;
    } catch (const LoadStopped&) {
        return false;
    }
    // Must run before the move below, while both scenes are alive.
    if (carry) carry(*scene_, *next);
    scene_ = std::move(next);
    ++reloads_;
    return true;
}

bool Engine::FlushStore() {
    if (!store_) return true;
    return store_->Flush();
}

nlohmann::json Engine::DumpState() const {
    nlohmann::json d = DumpSceneState(*scene_);
    nlohmann::json store = nlohmann::json::object();
    for (auto& [key, value] : store_->Entries()) {
        // Integers stay JSON numbers, so a stored 5 is dumped as 5 and not "5"; other values are
        // read as strings.
        if (auto* i = std::get_if<int32_t>(&value)) store[key] = *i;
        else store[key] = std::get<std::string>(value);
    }
    d["store"] = std::move(store);
    return d;
}

}  // namespace eng
