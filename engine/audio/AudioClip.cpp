/*
 * Builds clips from WAV data, from a synthesized tone, as a bare length, or around a function that
 * makes the samples later. WAV and tone clips go through the public constructor, which checks the
 * layout and derives the frame count from the samples. Silent and Deferred start from the private
 * default constructor instead, because they state a frame count that no samples back yet.
 * MakeSamples later fills a deferred clip in place, and until then Sample reads 0 from it.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

#include "engine/audio/AudioError.h"
#include "engine/audio/WavReader.h"
#include "engine/core/FileAccess.h"

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFade = 0.005;  // seconds of fade at each end of a tone

// The folder is cut off before the dot is sought, so a dot in a folder name does no harm.
// "fx/hit.big.wav" gives "hit.big", while ".wav" is kept whole instead of becoming an empty name.
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

void CheckRate(int sampleRate, const std::string& name) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw AudioError("clip \"" + name + "\": sample rate " + std::to_string(sampleRate) + " Hz is out of range");
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    // The checks read the members because the name parameter has already been moved from. The
    // channel check must come before the modulo, which would divide by zero for 0 channels.
    CheckRate(sampleRate_, name_);
    if (channels_ != 1 && channels_ != 2) throw AudioError("clip \"" + name_ + "\": only mono or stereo");
    if (samples_.size() % static_cast<size_t>(channels_) != 0)
        throw AudioError("clip \"" + name_ + "\": the samples are not a whole number of frames");
    frames_ = samples_.size() / static_cast<size_t>(channels_);
}

AudioClip AudioClip::FromWav(const std::string& path, std::string name) {
    std::string text;
    if (std::string why = ReadRegularFile(path, kMaxWavFileBytes, text); !why.empty()) throw AudioError(path + ": " + why);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    text = {};
    return FromWavBytes(bytes, path, name.empty() ? StemOf(path) : std::move(name));
}

AudioClip AudioClip::FromWavBytes(const std::vector<uint8_t>& bytes, const std::string& label, std::string name) {
    WavData wav = DecodeWav(bytes.data(), bytes.size(), label);
    return AudioClip(std::move(name), wav.sampleRate, wav.channels, std::move(wav.samples));
}

AudioClip AudioClip::Tone(std::string name, double seconds, float startHz, float endHz, Waveform wave, float volume,
                          int sampleRate) {
    CheckRate(sampleRate, name);
    // The negated comparison also refuses NaN, which would pass a plain "seconds <= 0" test.
    if (!(seconds > 0) || seconds > 600) throw AudioError("clip \"" + name + "\": a tone lasts between 0 and 600 seconds");
    if (!(startHz > 0) || !(endHz > 0)) throw AudioError("clip \"" + name + "\": a tone's pitch must be above 0 Hz");
    const size_t frames = static_cast<size_t>(std::lround(seconds * sampleRate));
    const double peak = std::fmin(std::fmax(static_cast<double>(volume), 0.0), 1.0);
    // At 44100 Hz a fade is 220.5 frames. A tone too short for two of them gives half its length
    // to each, and the floor of 1 keeps the envelope from dividing by zero.
    const double fadeFrames = std::fmax(1.0, std::fmin(kFade * sampleRate, frames / 2.0));
    std::vector<float> samples(frames);
    double phase = 0;        // in turns, [0, 1)
    uint32_t noise = 22222;  // fixed seed: a cue sounds the same every run
    for (size_t i = 0; i < frames; ++i) {
        double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        double hz = startHz + (endHz - startHz) * t;
        double v = 0;
        switch (wave) {
            case Waveform::Sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Waveform::Square:
                v = phase < 0.5 ? 1.0 : -1.0;
                break;
            case Waveform::Triangle:
                // Climbs from -1 at phase 0 to 1 at phase 0.5, then falls back: phase 0.75 gives
                // 0.
                v = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
                break;
            case Waveform::Noise:
                // The unsigned arithmetic wraps at 32 bits by design; the top 24 bits are then
                // scaled to [-1, 1).
                noise = noise * 1664525u + 1013904223u;
                v = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
                break;
        }
        // Both ends get the same lowest level, 1 / fadeFrames, since i + 1 is 1 at the first
        // sample and frames - i is 1 at the last.
        double envelope = std::fmin(1.0, std::fmin((i + 1) / fadeFrames, (frames - i) / fadeFrames));
        samples[i] = static_cast<float>(v * peak * envelope);
        // Adding up the phase step by step keeps the wave continuous while the pitch glides.
        phase += hz / sampleRate;
        phase -= std::floor(phase);
    }
    return AudioClip(std::move(name), sampleRate, 1, std::move(samples));
}

AudioClip AudioClip::Silent(std::string name, double seconds, int sampleRate) {
    CheckRate(sampleRate, name);
    if (!(seconds >= 0)) throw AudioError("clip \"" + name + "\": a length cannot be negative");
    AudioClip clip;
    clip.name_ = std::move(name);
    clip.sampleRate_ = sampleRate;
    clip.frames_ = static_cast<size_t>(std::lround(seconds * sampleRate));
    return clip;
}

AudioClip AudioClip::Deferred(std::string name, int sampleRate, size_t frames, Synthesizer make) {
    CheckRate(sampleRate, name);
    if (!make) throw AudioError("clip \"" + name + "\": a deferred clip needs a way to make its samples");
    AudioClip clip;
    clip.name_ = std::move(name);
    clip.sampleRate_ = sampleRate;
    clip.frames_ = frames;
    clip.make_ = std::move(make);
    return clip;
}

void AudioClip::MakeSamples() const {
    if (!make_) return;
    Synthesizer make = std::move(make_);
    // A moved-from std::function has an unspecified value, so it is cleared by hand for
    // IsDeferred. Clearing it before the call also means a failed attempt is not repeated: the
    // clip keeps its length and stays without samples.
    make_ = nullptr;
    std::vector<float> samples = make();
    if (samples.size() != frames_)
        throw AudioError("clip \"" + name_ + "\": made " + std::to_string(samples.size()) + " samples, not " +
                         std::to_string(frames_));
    samples_ = std::move(samples);
}

float AudioClip::Sample(size_t frame, int channel) const {
    if (frame >= frames_ || samples_.empty()) return 0.0f;
    // Stereo samples are interleaved, so frame 3 on channel 1 is at index 7.
    return channels_ == 1 ? samples_[frame] : samples_[frame * 2 + (channel > 0 ? 1 : 0)];
}

}  // namespace eng
