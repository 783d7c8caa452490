#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

/// PCM samples of a WAV file, interleaved, scaled to [-1, 1).
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
};

/// Longest sound read from a file, in seconds, and the largest file (300 s of stereo at the
/// highest rate fits).
constexpr double kMaxWavSeconds = 300;
constexpr uint64_t kMaxWavFileBytes = uint64_t{256} << 20;

/// Decodes a RIFF/WAVE file of 16-bit PCM, mono or stereo (plain or extensible format header).
/// Unknown chunks are skipped; a sound longer than kMaxWavSeconds is refused. Throws AudioError "LABEL: ..." for anything else or a damaged file.
WavData DecodeWav(const uint8_t* data, size_t size, const std::string& label);

}  // namespace eng
