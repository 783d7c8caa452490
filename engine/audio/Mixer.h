#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlay.h"

namespace eng {

/// Mixes the running voices into interleaved stereo at one output rate, resampling each clip
/// linearly. Not locked: the owner keeps the mixing thread and the game thread apart.
class Mixer {
public:
    explicit Mixer(int sampleRate = 48000);

    /// Starts `id`'s voice at `offsetSeconds` into the clip, replacing one it had.
    void Start(uint64_t id, std::shared_ptr<const AudioClip> clip, double offsetSeconds, const VoiceParams& params);
    void Stop(uint64_t id);
    void StopAll() { voices_.clear(); }
    void SetParams(uint64_t id, const VoiceParams& params);
    void Seek(uint64_t id, double seconds);

    bool IsActive(uint64_t id) const { return Find(id) != nullptr; }
    /// Seconds into the clip of `id`'s voice; -1 when it has none.
    double Position(uint64_t id) const;
    size_t ActiveCount() const { return voices_.size(); }
    /// Scales everything, [0, 1].
    void SetMasterVolume(float volume);
    int SampleRate() const { return sampleRate_; }

    /// Writes `frames` stereo frames (2 * frames floats) and advances every voice, muted ones
    /// too. Voices that reach the end of a clip without looping are dropped.
    void Mix(float* out, int frames);
    /// The same as 16-bit samples, clipped.
    void MixS16(int16_t* out, int frames);

private:
    struct Voice {
        uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        double position;  // in clip frames
        double step;      // clip frames per output frame
        VoiceParams params;
    };
    Voice* Find(uint64_t id);
    const Voice* Find(uint64_t id) const;
    // Advances one voice; false once it has ended.
    bool MixVoice(Voice& v, float* out, int frames) const;

    int sampleRate_;
    float master_ = 1.0f;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
};

}  // namespace eng
