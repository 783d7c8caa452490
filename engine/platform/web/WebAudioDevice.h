#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace eng {

/// Sound through the browser's Web Audio: the voices are mixed by the same Mixer as the window
/// build's, on the page's thread (so no lock is needed), in chunks an AudioWorklet asks for to
/// keep a little ahead of what it plays (a script processor where worklets are not allowed).
/// Browsers start audio only after a user gesture: the context is made suspended and resumed
/// on the first touch, click or key; until then the mixer stands still. Keeps no play records
/// unless asked to (SetKeepRecords). One at a time (the page's node calls back into the open device).
class WebAudioDevice : public AudioDevice {
public:
    /// The page's audio context; nullptr, with the reason in `error`, when it has none.
    /// `chunkFrames` are mixed at a time, at most `aheadFrames` waiting to be played (about 85 ms
    /// at 48 kHz: room for a slow frame of the page's thread, little delay for a cue).
    static std::unique_ptr<WebAudioDevice> Open(std::string* error = nullptr, int chunkFrames = 1024,
                                                int aheadFrames = 4096);
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    void Stop(uint64_t source) override { mixer_->Stop(source); }
    void SetParams(uint64_t source, const VoiceParams& params) override { mixer_->SetParams(source, params); }
    void Seek(uint64_t source, double seconds) override { mixer_->Seek(source, seconds); }
    std::string DriverName() const override { return "webaudio"; }

    /// Stops the output while the page is hidden, and starts it again (if a gesture unlocked it).
    void SetPaused(bool paused);
    int SampleRate() const { return mixer_->SampleRate(); }
    /// Frames mixed so far and the loudest sample among them, for the page's status.
    uint64_t MixedFrames() const { return mixedFrames_; }
    float Peak() const { return peak_; }
    /// The context's state: "suspended", "running" or "closed".
    static std::string State();
    /// What plays the mix: "worklet", "script" (no worklets here), or "none" (not made yet).
    static std::string NodeKind();

    /// The node's request: mixes `frames` stereo frames and returns where they are.
    float* Mix(int frames);

protected:
    void StartVoice(const PlayRequest& request) override;

private:
    WebAudioDevice() = default;
    static std::string Text(int node);

    std::unique_ptr<Mixer> mixer_;
    std::vector<float> buffer_;
    uint64_t mixedFrames_ = 0;
    float peak_ = 0;
};

}  // namespace eng
