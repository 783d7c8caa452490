/*
 * Builds the engine for a run from the parsed options. Component types and the rule for number
 * keys are registered globally before the engine exists; the configuration, the sounds and finally
 * the scene follow, so the scene load comes after everything set up here. A failure leaves by
 * exception, and the caller receives only an engine whose scene has loaded.
 */
#include "app/RunSetup.h"

#include "app/Files.h"
#include "engine/audio/AudioClips.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/LoadError.h"
#include "engine/store/KeyValueStore.h"
#include "game/GameComponents.h"
#include "names/SaveKeys.h"
#include "presentation/GameSounds.h"

namespace app {

namespace {

// The text must be strictly longer than the suffix, so a key that is nothing but the suffix does
// not match.
bool EndsWith(const std::string& s, const char* suffix) {
    std::string x(suffix);
    return s.size() > x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Keys the game reads as numbers: a text under one would read as 0 and be saved over.
bool HoldsNumber(const std::string& key) {
    namespace k = game::keys;
    if (key == k::MoneyKey || key == k::SelectedSkinKey || key == k::AwayOfferKey) return true;
    size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
    // Digits must lead the key, and what stands between them and the suffix is not checked.
    if (digits == 0) return false;
    return EndsWith(key, k::RemainingSuffix) || EndsWith(key, k::WaiterPriceSuffix) ||
           EndsWith(key, k::WaitersHiredSuffix);
}

}  // namespace

std::unique_ptr<eng::Engine> MakeEngine(const Options& options, const std::string& scene, const std::string& assets,
                                        eng::AudioDevice* audio, eng::Haptics* haptics) {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    eng::KeyValueStore::SetNumberKeyRule([](std::string_view key) { return HoldsNumber(std::string(key)); });
    eng::EngineConfig config;
    config.scenePath = scene;
    config.assetsDir = assets;
    config.savePath = options.save.empty() ? eng::KeyValueStore::DefaultPath() : options.save;
    config.seed = options.seed;
    // Seconds per frame: 50 fps gives 0.02.
    config.frameTime = static_cast<float>(1.0 / options.fps);
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    // Only a person's run reads the system clock: headless runs repeat exactly.
    config.realWallClock = !options.headless && !options.now;
    config.wallClockStart = options.now.value_or(0);
    auto engine = std::make_unique<eng::Engine>(config, audio, haptics);
    // The sounds folder is optional; when it exists it must resolve inside the assets folder, or
    // the run stops with a LoadError.
    if (!assets.empty() && IsDir(assets + "/sounds")) {
        if (!eng::InsideFolder(assets, "sounds"))
            throw eng::LoadError(assets + "/sounds: leads out of the assets folder through a link");
        engine->Clips().AddWavFolder(assets + "/sounds");
    }
    game::AddGameSounds(engine->Clips());
    engine->LoadScene();
    return engine;
}

}  // namespace app
