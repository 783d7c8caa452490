#pragma once
#include <string>
#include <vector>

namespace eng {
class AudioClips;
}

namespace game {

/// The name of the soft click a HUD button makes.
inline constexpr const char* ClickSound = "Click";
/// The background music's clip.
inline constexpr const char* MusicClip = "Music";

/// Adds a synthesized clip for every sound cue, the button click and the background music
/// that the clip library does not hold yet, so the game has sound without shipping sound
/// files. The clips are deferred: their lengths are known at once, their samples are made the
/// first time an audible device plays them, so headless runs never pay for them.
void AddGameSounds(eng::AudioClips& clips);

/// The names AddGameSounds adds (when missing), in the order it adds them.
std::vector<std::string> GameSoundNames();

}  // namespace game
