#pragma once
#include <map>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace eng {

/// Plays nothing; keeps the play records and the last state sent for each voice. It has no
/// clock, so a voice whose clip ran out stays listed until it is stopped or replayed.
class SilentAudioDevice : public AudioDevice {
public:
    struct Voice {
        std::string clip;
        VoiceParams params;
        double offset = 0;  ///< where it started or was last moved to, seconds
    };

    SilentAudioDevice() { SetKeepRecords(true); }

    void Stop(uint64_t source) override { voices_.erase(source); }
    void SetParams(uint64_t source, const VoiceParams& params) override;
    void Seek(uint64_t source, double seconds) override;
    std::string DriverName() const override { return "silent"; }
    bool Audible() const override { return false; }

    /// The voice of `source` as last told, or nullptr when it was never started or was stopped.
    const Voice* Find(uint64_t source) const;
    size_t VoiceCount() const { return voices_.size(); }

protected:
    void StartVoice(const PlayRequest& request) override;

private:
    std::map<uint64_t, Voice> voices_;
};

}  // namespace eng
