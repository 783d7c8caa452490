#pragma once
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

    static void Reflect(eng::Reflector<AudioManager>& r);
    void Awake() override;

    void Play(const std::string& name);
    void SoundToggle();
    bool SoundOn() const { return soundOn; }

private:
    bool soundOn = true;
};

}  // namespace game
