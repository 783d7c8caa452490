#pragma once
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/runtime/Engine.h"

namespace eng {
class AudioDevice;
class Haptics;
}  // namespace eng

namespace app {

/// The engine of a run: its configuration from the options, the sounds, the scene loaded.
/// Throws LoadError, StoreError, AudioError as they come; main turns them into exit codes.
std::unique_ptr<eng::Engine> MakeEngine(const Options& options, const std::string& scene, const std::string& assets,
                                        eng::AudioDevice* audio = nullptr, eng::Haptics* haptics = nullptr);

}  // namespace app
