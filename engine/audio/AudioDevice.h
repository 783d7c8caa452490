#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlay.h"

namespace eng {

/// The sound output, a cross-scene service (scene().Service<AudioDevice>()). Voices are keyed by
/// source id: each source has at most one. Every play request is recorded, whatever the device.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// What a scene without a provided device uses: a silent one.
    static std::unique_ptr<AudioDevice> MakeFallback();

    /// Records the request, then starts the source's voice, replacing one it had.
    void Play(const PlayRequest& request);
    /// Stops the source's voice; nothing when it has none.
    virtual void Stop(uint64_t source) = 0;
    /// Changes volume, loop and mute of a running voice.
    virtual void SetParams(uint64_t source, const VoiceParams& params) = 0;
    /// Moves a running voice to `seconds` into its clip.
    virtual void Seek(uint64_t source, double seconds) = 0;
    /// Which output runs ("silent", or the SDL driver's name).
    virtual std::string DriverName() const = 0;

    /// Every play request so far, oldest first.
    const std::vector<PlayRecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }

protected:
    virtual void StartVoice(const PlayRequest& request) = 0;

private:
    std::vector<PlayRecord> records_;
};

}  // namespace eng
