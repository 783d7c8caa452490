#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace eng {

/// What a playing voice can change without restarting.
struct VoiceParams {
    float volume = 1.0f;  ///< [0, 1]
    bool loop = false;
    /// A muted voice keeps running (its position advances) but adds nothing to the output.
    bool muted = false;
    /// Playback speed: 2 plays an octave higher in half the time. Set when the voice starts.
    float pitch = 1.0f;
};

/// One request to start (or restart) the voice of a source.
struct PlayRequest {
    double time = 0;         ///< game seconds when it was asked for
    uint64_t source = 0;     ///< the AudioSource's id; one voice per source
    std::string sourceName;  ///< path of the source's object, for logs and tests
    std::shared_ptr<const AudioClip> clip;
    double offset = 0;  ///< seconds into the clip to start from
    VoiceParams params;
};

/// What a device remembers of each play request.
struct PlayRecord {
    double time = 0;
    uint64_t source = 0;
    std::string sourceName;
    std::string clip;
    bool muted = false;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
};

}  // namespace eng
