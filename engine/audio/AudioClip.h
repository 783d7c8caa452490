#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class Waveform { Sine, Square, Triangle, Noise };

/// A named sound held in memory as float samples in [-1, 1], mono or interleaved stereo.
/// A clip may also be a bare length with no samples (it plays as silence).
class AudioClip {
public:
    /// `samples` interleaved, `channels` 1 or 2; throws AudioError on a bad layout.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    /// Reads a PCM 16-bit mono or stereo WAV file. The name defaults to the file name without
    /// folder and extension. Throws AudioError "PATH: ..." for a file it cannot use.
    static AudioClip FromWav(const std::string& path, std::string name = "");
    /// The same from bytes in memory; `label` starts error messages.
    static AudioClip FromWavBytes(const std::vector<uint8_t>& bytes, const std::string& label, std::string name);
    /// A synthesized mono cue: `seconds` long, pitch gliding linearly from `startHz` to
    /// `endHz`, peak `volume` in [0, 1], with short fades in and out so it does not click.
    static AudioClip Tone(std::string name, double seconds, float startHz, float endHz,
                          Waveform wave = Waveform::Sine, float volume = 0.5f, int sampleRate = 44100);
    /// A clip that is only a length: it plays for `seconds` and makes no sound.
    static AudioClip Silent(std::string name, double seconds, int sampleRate = 44100);

    /// Makes `frames` mono samples.
    using Synthesizer = std::function<std::vector<float>()>;
    /// A mono clip of `frames` frames whose samples `make` computes only once something is to be
    /// heard (MakeSamples, called by an audible device): runs that hear nothing skip the work and
    /// still play the clip for its whole length. `make` must give exactly `frames` samples.
    static AudioClip Deferred(std::string name, int sampleRate, size_t frames, Synthesizer make);
    /// Its samples are still to be made.
    bool IsDeferred() const { return static_cast<bool>(make_); }
    /// Makes a deferred clip's samples (once); nothing for other clips. Call on the game thread
    /// before a mixer may read the clip. Throws AudioError when `make` gives the wrong length.
    void MakeSamples() const;

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return frames_; }
    double Seconds() const { return static_cast<double>(frames_) / sampleRate_; }
    /// Interleaved samples; empty for a length-only clip.
    const std::vector<float>& Samples() const { return samples_; }
    bool HasSamples() const { return !samples_.empty(); }
    /// Sample of `frame` on `channel` (a mono clip gives its one channel for both); 0 past the end.
    float Sample(size_t frame, int channel) const;

private:
    AudioClip() = default;
    std::string name_;
    int sampleRate_ = 44100;
    int channels_ = 1;
    size_t frames_ = 0;
    // Filled later for a deferred clip, before any mixer sees it.
    mutable std::vector<float> samples_;
    mutable Synthesizer make_;
};

}  // namespace eng
