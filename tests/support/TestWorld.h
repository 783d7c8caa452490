#pragma once
// A whole game world for tests: the engine with a real store (in memory unless a file is
// given), every component class registered, a scene file loaded, and frames stepped at a fixed
// frame time (1/60 s unless given) with scripted input.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/InputEvent.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "game/GameComponents.h"
#include "presentation/GameSounds.h"

namespace testing_support {

inline std::string Fixture(const std::string& relative) { return std::string(TEST_FIXTURES_DIR) + "/" + relative; }
inline std::string Source(const std::string& relative) { return std::string(RESTAURANT_SOURCE_DIR) + "/" + relative; }

class TestWorld {
public:
    explicit TestWorld(const std::string& scenePath, const std::string& savePath = ":memory:", uint64_t seed = 1,
                       const std::string& assetsDir = "", float frameTime = 1.0f / 60.0f) {
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        eng::EngineConfig config;
        config.scenePath = scenePath;
        config.savePath = savePath;
        config.seed = seed;
        config.assetsDir = assetsDir;
        config.frameTime = frameTime;
        engine = std::make_unique<eng::Engine>(config);
        game::AddGameSounds(engine->Clips());
        engine->LoadScene();
    }

    eng::Scene& scene() { return engine->GetScene(); }
    double Time() const { return engine->GameTime(); }

    /// Queues events for the next frame (times are filled in).
    void Down(float x, float y) { pending_.push_back(eng::InputEvent::Down(0, x, y)); }
    void Move(float x, float y) { pending_.push_back(eng::InputEvent::Move(0, x, y)); }
    void Up() { pending_.push_back(eng::InputEvent::Up(0)); }
    void Key(char k) { pending_.push_back(eng::InputEvent::KeyPress(0, k)); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            auto events = std::move(pending_);
            pending_.clear();
            for (auto& e : events) e.time = engine->GameTime() + engine->Config().frameTime;
            engine->Frame(events);
        }
    }
    float FrameTime() const { return engine->Config().frameTime; }
    /// The frames that make up `seconds` at this world's frame time.
    int Frames(double seconds) const { return static_cast<int>(seconds / FrameTime() + 0.5); }
    void StepSeconds(double seconds) { Step(Frames(seconds)); }
    /// Steps frame by frame until `done` holds; false when it did not within `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        int frames = Frames(seconds);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    eng::GameObject* Object(const std::string& path) { return scene().FindByPath(path); }
    eng::GameObject* ById(const std::string& id) { return scene().FindBySceneId(id); }
    template <class T>
    T* Get(const std::string& path) {
        eng::GameObject* o = Object(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    template <class T>
    std::vector<T*> All() { return scene().FindAll<T>(); }

    std::unique_ptr<eng::Engine> engine;

private:
    std::vector<eng::InputEvent> pending_;
};

}  // namespace testing_support
