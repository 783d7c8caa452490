#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlay.h"

namespace eng {

/// The sound output, a cross-scene service (scene().Service<AudioDevice>()). Voices are keyed by
/// source id: each source has at most one. Play requests are recorded only by devices that keep
/// records (the silent device, or any device a test asks to): a live device keeps none, so a long
/// play does not grow a list nothing reads.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// What a scene without a provided device uses: a silent one.
    static std::unique_ptr<AudioDevice> MakeFallback();

    /// Records the request (when keeping records), makes a deferred clip's samples when this
    /// device is audible, then starts the source's voice, replacing one it had.
    void Play(const PlayRequest& request);
    /// Stops the source's voice; nothing when it has none.
    virtual void Stop(uint64_t source) = 0;
    /// Changes volume, loop and mute of a running voice.
    virtual void SetParams(uint64_t source, const VoiceParams& params) = 0;
    /// Moves a running voice to `seconds` into its clip.
    virtual void Seek(uint64_t source, double seconds) = 0;
    /// Which output runs ("silent", or the SDL driver's name).
    virtual std::string DriverName() const = 0;
    /// Whether played samples reach anything (a speaker, a file). Deferred clips are made only
    /// for devices that are; the others play their lengths.
    virtual bool Audible() const { return true; }

    /// Every play request since records were kept, oldest first.
    const std::vector<PlayRecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }
    void SetKeepRecords(bool keep) { keepRecords_ = keep; }
    bool KeepsRecords() const { return keepRecords_; }

protected:
    virtual void StartVoice(const PlayRequest& request) = 0;

private:
    std::vector<PlayRecord> records_;
    bool keepRecords_ = false;
};

}  // namespace eng
