#include "app/RunSetup.h"

#include <sys/stat.h>

#include "engine/audio/AudioClips.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/store/KeyValueStore.h"
#include "game/GameComponents.h"
#include "presentation/GameSounds.h"

namespace app {

static bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<eng::Engine> MakeEngine(const Options& options, const std::string& scene, const std::string& assets,
                                        eng::AudioDevice* audio, eng::Haptics* haptics) {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    eng::EngineConfig config;
    config.scenePath = scene;
    config.assetsDir = assets;
    config.savePath = options.save.empty() ? eng::KeyValueStore::DefaultPath() : options.save;
    config.seed = options.seed;
    config.frameTime = static_cast<float>(1.0 / options.fps);
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    auto engine = std::make_unique<eng::Engine>(config, audio, haptics);
    if (!assets.empty() && IsDir(assets + "/sounds")) engine->Clips().AddWavFolder(assets + "/sounds");
    game::AddGameSounds(engine->Clips());
    engine->LoadScene();
    return engine;
}

}  // namespace app
