#pragma once

#include "app/LogicalScreen.h"

namespace app {

/// The developer overlay of the window and the page: the game's CPU time of the last frame and
/// the frame's length (`frameSeconds`), as a HUD text of its own. Made on first show; hidden,
/// not removed, while `shown` is false.
void ShowDeveloperOverlay(eng::Engine& engine, const LogicalScreen& screen, bool shown, double frameSeconds);

}  // namespace app
