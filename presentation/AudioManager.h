#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class AudioSource;
class UiImage;
}  // namespace eng

namespace game {

/// The sound service: plays cues by name on the effects source; one button mutes everything
/// (music too) and the choice survives a restart.
class AudioManager : public eng::Component {
public:
    std::vector<std::string> audioClips;  // clip names, each a cue
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::AudioSource> bgAudioSource;
    std::string audioOn;   // sound button picture while on
    std::string audioOff;  // and while off
    eng::Ref<eng::UiImage> audioBtnImage;
    // Optional: these cues rise by `pitchStep` each time one follows the last within
    // `risingWindow` seconds, up to `maxPitch`, and start again at 1 after a pause.
    std::vector<std::string> risingCues;
    float pitchStep = 0.08f;
    float maxPitch = 1.6f;
    float risingWindow = 0.6f;  // seconds
    // Optional: the cue every HUD button the pointer clicks plays (none when empty).
    std::string clickCue;
    // Optional: the source clicks play on, so a click never cuts the cue its button played.
    // Unset: clicks share the effects source and stay silent in a frame a cue already played on it.
    eng::Ref<eng::AudioSource> clickSource;

    static void Reflect(eng::Reflector<AudioManager>& r);
    void Awake() override;
    void OnDestroy() override;

    void Play(const std::string& name);
    void SoundToggle();
    bool SoundOn() const { return soundOn; }

private:
    void PlayClick();

    bool soundOn = true;
    uint64_t lastCueFrame = 0;  // frame count + 1 of the last cue played on the effects source
    std::string lastRisingCue;
    double lastRisingTime = -1e9;
    float risingPitch = 1.0f;
    int clickListener = 0;
};

}  // namespace game
