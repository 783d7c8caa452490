#pragma once
#include "app/Options.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace app {

/// Plays in a window (SDL2 + OpenGL) until it is closed, --seconds of game time pass, or a stop
/// signal comes. Exit code; 2 when no display can be opened.
int RunWindowed(const Options& options, const std::string& scene, const std::string& assets);
/// A headless run whose last frame is drawn through an offscreen GL context and saved as PNG.
int RunHeadlessWithScreenshot(const Options& options, const std::string& scene, const std::string& assets);
/// A window of the options' screen size for frames that are read back, not shown: offscreen
/// where there is no display, fixed size, no vsync.
eng::WindowOptions ReadBackWindowOptions(const Options& options);

}  // namespace app
