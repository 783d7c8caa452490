// Scene text -> the engine's loader -> a few frames. A refused scene (LoadError) is the expected
// outcome of most inputs; anything else thrown, every crash and every broken engine rule (the
// scene's Validate after each frame) is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/LoadError.h"
#include "game/GameComponents.h"

// A file per process, in memory where there is a tmpfs: the disk would set the pace otherwise.
static std::string ScratchFile(const char* name) {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/restaurant_fuzz_" + std::to_string(getpid()) + "_" + name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile("scene.json");
    static bool registered = false;
    if (!registered) {
        registered = true;
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    eng::EngineConfig config;
    config.scenePath = path;
    config.assetsDir = RESTAURANT_SOURCE_DIR "/assets";
    config.validateEvery = 1;  // a broken engine rule stops the run like a crash
    eng::Engine engine(config);
    try {
        engine.LoadScene();
    } catch (const eng::LoadError&) {
        return 0;
    }
    for (int i = 0; i < 5; ++i) engine.Frame({});
    engine.DumpState().dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
