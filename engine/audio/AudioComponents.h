#pragma once

namespace eng {

/// Registers AudioSource with the scene registry, and the load-time check that every
/// AudioSource names a clip of the AudioClips service (when one is provided). Idempotent.
void RegisterAudioComponents();

}  // namespace eng
