#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace eng {

/// What SdlAudioDevice asks SDL for.
struct SdlAudioOptions {
    int sampleRate = 48000;
    int bufferFrames = 1024;  ///< per callback; a power of two
};

/// Sound through SDL: stereo float (or 16-bit) output at the rate the driver takes (48000 Hz
/// asked for), the voices mixed by a Mixer in SDL's audio callback. Keeps no play records unless
/// asked to (SetKeepRecords). Owns one reference to SDL's audio subsystem.
class SdlAudioDevice : public AudioDevice {
public:
    /// Opens the default output. When that fails (a machine without a sound card fails at open
    /// time although SDL's audio starts), restarts SDL's audio on its "dummy" driver and opens
    /// that, so the game runs on with the clock of a real device. nullptr, with the reason in
    /// `error`, only when even that fails.
    static std::unique_ptr<SdlAudioDevice> Open(std::string* error = nullptr, const SdlAudioOptions& options = {});
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Stop(uint64_t source) override;
    void SetParams(uint64_t source, const VoiceParams& params) override;
    void Seek(uint64_t source, double seconds) override;
    /// SDL's name of the driver in use ("pulseaudio", "alsa", "disk", "dummy", ...).
    std::string DriverName() const override { return driver_; }
    /// SDL's dummy driver throws samples away; every other one (a card, "disk") takes them.
    bool Audible() const override { return driver_ != "dummy"; }

    /// The first open failed and the dummy driver runs instead.
    bool UsedFallback() const { return fallback_; }
    int SampleRate() const { return sampleRate_; }
    bool IsFloat() const { return float_; }
    size_t ActiveVoices() const;
    void SetMasterVolume(float volume);

protected:
    void StartVoice(const PlayRequest& request) override;

private:
    SdlAudioDevice() = default;
    bool OpenOnce(const SdlAudioOptions& options, std::string& error);
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    bool ownsSubsystem_ = false;
    bool fallback_ = false;
    bool float_ = true;
    int sampleRate_ = 0;
    std::string driver_;
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace eng
