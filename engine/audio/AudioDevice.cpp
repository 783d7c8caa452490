/*
 * Sits between callers and a concrete device: when records are kept, Play notes the request first,
 * then hands it to the subclass through StartVoice.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/SilentAudioDevice.h"

namespace eng {

std::unique_ptr<AudioDevice> AudioDevice::MakeFallback() { return std::make_unique<SilentAudioDevice>(); }

void AudioDevice::Play(const PlayRequest& request) {
    if (!keepRecords_) return StartVoice(request);
    PlayRecord r;
    r.time = request.time;
    r.source = request.source;
    r.sourceName = request.sourceName;
    // Only the name is kept, so a record does not hold the clip in memory.
    r.clip = request.clip ? request.clip->Name() : std::string();
    r.muted = request.params.muted;
    r.loop = request.params.loop;
    r.volume = request.params.volume;
    r.pitch = request.params.pitch;
    records_.push_back(std::move(r));
    if (request.clip && Audible()) request.clip->MakeSamples();
    StartVoice(request);
}

}  // namespace eng
