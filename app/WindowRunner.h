#pragma once
#include "app/Options.h"

namespace app {

/// Plays in a window (SDL2 + OpenGL) until it is closed, --seconds of game time pass, or a stop
/// signal comes. Exit code; 2 when no display can be opened.
int RunWindowed(const Options& options, const std::string& scene, const std::string& assets);
/// A headless run whose last frame is drawn through an offscreen GL context and saved as PNG.
int RunHeadlessWithScreenshot(const Options& options, const std::string& scene, const std::string& assets);

}  // namespace app
