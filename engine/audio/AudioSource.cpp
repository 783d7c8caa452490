/*
 * Runs playback from the game clock and tells the device what to do, without asking it for a
 * position. The state is playing_, startTime_, length_ and playingPitch_: Play sets them all, and
 * elapsed time against length_ decides whether the clip is still on. The playing_ flag can outlast
 * a clip that ran out, so the setters that act on a running voice call Settle first, while
 * IsPlaying works out the answer without changing anything.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.Field("clip", &AudioSource::clip_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("volume", &AudioSource::volume_)
        .Min(0)
        .Max(1)
        .Field("mute", &AudioSource::mute_)
        .Field("pitch", &AudioSource::pitch_)
        .Min(0.25)
        .Max(4)
        .Computed("playing", [](const AudioSource& s) { return s.IsPlaying(); });
}

void AudioSource::Awake() {
    if (playOnAwake_ && !clip_.empty()) Play();
}

void AudioSource::OnDestroy() { Stop(); }

// The handle's index fills the upper 32 bits and its generation the lower: index 5, generation 2
// gives 0x0000000500000002.
uint64_t AudioSource::Id() const {
    Handle h = GetHandle();
    return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

double AudioSource::Now() const { return scene().time.time; }

AudioDevice* AudioSource::Device() const { return &scene().Service<AudioDevice>(); }

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    // SetVolume stores the value as given, so the range is enforced here, on the way to the
    // device.
    p.volume = volume_ < 0 ? 0.0f : (volume_ > 1 ? 1.0f : volume_);
    p.loop = loop_;
    p.muted = mute_;
    p.pitch = playingPitch_;
    return p;
}

void AudioSource::Settle() {
    if (playing_ && !loop_ && Elapsed() >= length_) playing_ = false;
}

void AudioSource::SetClip(const std::string& name) {
    if (name == clip_) return;
    // Must run while the old clip's voice is still marked as playing, or the device would not be
    // told to stop it.
    Stop();
    clip_ = name;
}

void AudioSource::Play() {
    if (clip_.empty()) return;
    auto* library = &scene().Service<AudioClips>();
    std::shared_ptr<const AudioClip> clip = library ? library->Find(clip_) : nullptr;
    if (!clip) {
        Log::Debug("AudioSource ", gameObject().Path(), ": no clip named \"", clip_, "\"");
        return;
    }
    playing_ = true;
    startTime_ = Now();
    // Set before length_ and Params(), which both read it. A 3 second clip at pitch 2 gets a
    // length_ of 1.5 game seconds.
    playingPitch_ = std::clamp(pitch_, 0.25f, 4.0f);
    length_ = clip->Seconds() / playingPitch_;
    if (AudioDevice* device = Device()) {
        PlayRequest request;
        request.time = Now();
        request.source = Id();
        request.sourceName = gameObject().Path();
        request.clip = std::move(clip);
        request.params = Params();
        device->Play(request);
    }
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (AudioDevice* device = Device()) device->Stop(Id());
}

// The length_ test keeps an empty clip from counting as playing even when it loops, and keeps
// Time() from taking fmod by zero.
bool AudioSource::IsPlaying() const { return playing_ && length_ > 0 && (loop_ || Elapsed() < length_); }

double AudioSource::Time() const {
    if (!IsPlaying()) return 0.0;
    double t = Elapsed();
    // Wraps in game seconds, then converts to clip seconds: with length_ 1.5 and pitch 2, 2
    // seconds after the start gives 0.5 * 2 = 1.
    return (loop_ ? std::fmod(t, length_) : t) * playingPitch_;
}

void AudioSource::SetTime(double seconds) {
    Settle();
    if (!playing_) return;
    if (seconds < 0) seconds = 0;
    double heard = seconds / playingPitch_;  // game seconds to reach that point of the clip
    if (loop_) heard = std::fmod(heard, length_);
    if (heard >= length_) {
        Stop();
        return;
    }
    // Moves the start back so that Elapsed() equals heard. Seeking a looping 3 second clip at
    // pitch 2 to 5 gives 2.5, wrapped to 1, and the device is sent 2.
    startTime_ = Now() - heard;
    if (AudioDevice* device = Device()) device->Seek(Id(), heard * playingPitch_);
}

void AudioSource::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    Settle();
    if (AudioDevice* device = Device(); device && playing_) device->SetParams(Id(), Params());
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    Settle();
    if (AudioDevice* device = Device(); device && playing_) device->SetParams(Id(), Params());
}

void AudioSource::SetPitch(float pitch) { pitch_ = pitch; }

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    Settle();
    if (playing_) {
        // Keep the heard position: a loop that stops looping plays on to the end of this pass.
        double position = Time() / playingPitch_;
        // Drops the finished passes from the elapsed time: 4 seconds into a 1.5 second loop
        // becomes 1. Otherwise turning the loop off would end the clip at once.
        startTime_ = Now() - position;
    }
    // Changed only now, because Settle() and Time() above must still see the old setting.
    loop_ = loop;
    if (AudioDevice* device = Device(); device && playing_) device->SetParams(Id(), Params());
}

}  // namespace eng
