#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/AudioPlay.h"
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

class AudioDevice;

/// Plays one clip at a time from the AudioClips library through the AudioDevice service.
/// Playback follows game time: Time() is the game seconds since Play (wrapped when looping),
/// and a clip that does not loop stops being played once its length has passed. Works without
/// a device (nothing is heard); without the library no clip can play.
/// Scene fields: "clip" (name, "" for none), "loop", "playOnAwake", "volume" [0, 1], "mute",
/// "pitch" [0.25, 4]. Time() and the clip's end follow the pitch it plays at.
class AudioSource : public Component {
public:
    static void Reflect(Reflector<AudioSource>& r);

    void Awake() override;
    void OnDestroy() override;

    /// Changing the clip stops playback; the same name again changes nothing.
    void SetClip(const std::string& name);
    const std::string& Clip() const { return clip_; }

    /// From the start, restarting if it was playing. Nothing with no clip or an unknown one.
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// Seconds into the clip while playing, 0 otherwise.
    double Time() const;
    /// Moves playback; past the end of a clip that does not loop, it stops.
    void SetTime(double seconds);

    /// Muting keeps playback running silently: time goes on, and unmuting makes the rest heard.
    void SetMute(bool mute);
    bool Mute() const { return mute_; }
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    void SetLoop(bool loop);
    /// Playback speed of the next Play, [0.25, 4]: above 1 higher and shorter. A playing clip
    /// keeps the pitch it started with.
    void SetPitch(float pitch);
    float Pitch() const { return pitch_; }
    bool Loop() const { return loop_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    bool PlayOnAwake() const { return playOnAwake_; }

    /// Stable for the life of this component and never reused: the device's voice key.
    uint64_t Id() const;

private:
    double Now() const;
    double Elapsed() const { return Now() - startTime_; }
    VoiceParams Params() const;
    AudioDevice* Device() const;
    // A clip that ran out stops counting as playing.
    void Settle();

    std::string clip_;
    bool loop_ = false;
    bool playOnAwake_ = true;
    float volume_ = 1.0f;
    bool mute_ = false;
    float pitch_ = 1.0f;
    float playingPitch_ = 1.0f;  // the pitch of the clip now playing

    bool playing_ = false;
    double startTime_ = 0;  // game time at which the clip's start was (or would have been) heard
    double length_ = 0;     // seconds of the clip being played
};

}  // namespace eng
