#pragma once

namespace eng {
class AudioClips;
}

namespace game {

/// Adds a synthesized clip for every sound cue (and the background music) that the clip
/// library does not hold yet, so the game has sound without shipping sound files.
void AddGameSounds(eng::AudioClips& clips);

}  // namespace game
