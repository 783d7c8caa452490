#pragma once

namespace game {

/// Registers every game component class under its scene-file name, and the checks the loader
/// runs on the game's scene data. Idempotent.
void RegisterGameComponents();

}  // namespace game
