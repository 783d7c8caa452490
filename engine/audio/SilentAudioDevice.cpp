/*
 * Remembers, per source, the clip name, parameters and offset last given, and does not advance the
 * offset as time passes.
 */
#include "engine/audio/SilentAudioDevice.h"

namespace eng {

void SilentAudioDevice::StartVoice(const PlayRequest& request) {
    voices_[request.source] = {request.clip ? request.clip->Name() : std::string(), request.params, request.offset};
}

void SilentAudioDevice::SetParams(uint64_t source, const VoiceParams& params) {
    auto it = voices_.find(source);
    // An unknown source is ignored; looking it up with operator[] would create a voice that was
    // not started.
    if (it != voices_.end()) it->second.params = params;
}

void SilentAudioDevice::Seek(uint64_t source, double seconds) {
    auto it = voices_.find(source);
    if (it != voices_.end()) it->second.offset = seconds;
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(uint64_t source) const {
    auto it = voices_.find(source);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace eng
