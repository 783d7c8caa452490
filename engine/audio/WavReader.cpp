/*
 * Turns the bytes of a WAV file into float samples in one forward walk over its chunks, stopping
 * at the first data chunk. The format chunk has to come first, because its channel count and rate
 * are needed to check the data. Refusals go through Fail, which throws, so the caller gets either
 * complete samples or an exception.
 */
#include "engine/audio/WavReader.h"

#include <cstring>

#include "engine/audio/AudioError.h"

namespace eng {

namespace {

// Built byte by byte, low byte first, so neither the alignment of the pointer nor the byte order
// of the machine matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void Fail(const std::string& label, const std::string& what) { throw AudioError(label + ": " + what); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

WavData DecodeWav(const uint8_t* data, size_t size, const std::string& label) {
    // The size test comes first: it keeps both compares and the read of the size field inside the
    // buffer.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        Fail(label, "not a WAV file (no RIFF/WAVE header)");
    // Some writers leave the RIFF size wrong; the real end of the bytes is what counts.
    size_t end = size;
    uint32_t riffSize = U32(data + 4);
    // The RIFF size leaves out its own 8-byte header: 80 in a 100-byte buffer ends the walk at 88.
    // A value under 4, or one reaching past the buffer, is ignored.
    if (riffSize >= 4 && static_cast<size_t>(riffSize) + 8 < end) end = static_cast<size_t>(riffSize) + 8;

    WavData out;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= end) {
        const uint8_t* chunk = data + at;
        uint32_t chunkSize = U32(chunk + 4);
        size_t body = at + 8;
        std::string id(reinterpret_cast<const char*>(chunk), 4);
        // Compared with what remains rather than added to body; the loop condition keeps body at
        // or below end, so the subtraction cannot wrap.
        if (chunkSize > end - body)
            Fail(label, "the \"" + id + "\" chunk claims " + std::to_string(chunkSize) + " bytes but only " +
                            std::to_string(end - body) + " remain (truncated file?)");
        if (id == "fmt ") {
            if (chunkSize < 16) Fail(label, "the format chunk is too short");
            const uint8_t* f = data + body;
            uint16_t format = U16(f);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) Fail(label, "the extensible format chunk is too short");
                format = U16(f + 24);  // first two bytes of the sub-format GUID
            }
            if (format != kFormatPcm) Fail(label, "not PCM (format " + std::to_string(format) + "); only 16-bit PCM is read");
            int channels = U16(f + 2);
            uint32_t rate = U32(f + 4);
            int bits = U16(f + 14);
            int blockAlign = U16(f + 12);
            if (channels != 1 && channels != 2) Fail(label, std::to_string(channels) + " channels; only mono or stereo is read");
            if (bits != 16) Fail(label, std::to_string(bits) + "-bit samples; only 16-bit PCM is read");
            if (rate < 8000 || rate > 192000) Fail(label, "sample rate " + std::to_string(rate) + " Hz is out of range");
            if (blockAlign != channels * 2)
                Fail(label, "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                                " channels of 16 bits");
            out.channels = channels;
            out.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (id == "data") {
            // Also keeps channels from being 0 in the remainder and division below.
            if (!haveFormat) Fail(label, "the data chunk comes before the format chunk");
            size_t frameBytes = static_cast<size_t>(out.channels) * 2;
            if (chunkSize % frameBytes != 0)
                Fail(label, "the data chunk (" + std::to_string(chunkSize) + " bytes) is not a whole number of frames");
            if (chunkSize == 0) Fail(label, "the data chunk has no samples");
            const double seconds = static_cast<double>(chunkSize / frameBytes) / out.sampleRate;
            // Tested before the resize, so an overlong sound costs no allocation. Mono at 8000 Hz
            // with 4800000 bytes is 2400000 frames, exactly 300 s, and still passes.
            if (seconds > kMaxWavSeconds)
                Fail(label, "the sound lasts " + std::to_string(static_cast<long long>(seconds)) + " s; at most " +
                                std::to_string(static_cast<int>(kMaxWavSeconds)) + " s of sound is read");
            size_t count = chunkSize / 2;
            out.samples.resize(count);
            const uint8_t* s = data + body;
            // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
            for (size_t i = 0; i < count; ++i)
                out.samples[i] = static_cast<float>(static_cast<int16_t>(U16(s + 2 * i))) / 32768.0f;
            return out;
        }
        // A chunk of 5 bytes advances by 6. This may step one past end, which simply ends the
        // loop.
        at = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
    }
    Fail(label, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace eng
