/*
 * Turns cue names into playback on shared sources and keeps the mute choice in the key-value
 * store. Play picks the clip, works out the pitch and stamps the frame; PlayClick reads that stamp
 * when clicks have no source of their own. Muting is a flag on the sources, so cues still run
 * through Play while the sound is off. Awake registers the click listener, and OnDestroy takes it
 * back.
 */
#include "presentation/AudioManager.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "names/SaveKeys.h"

namespace game {

void AudioManager::Reflect(eng::Reflector<AudioManager>& r) {
    r.Field("audioClips", &AudioManager::audioClips)
        .Ref("audioSource", &AudioManager::audioSource)
        .Ref("bgAudioSource", &AudioManager::bgAudioSource)
        .Picture("audioOn", &AudioManager::audioOn)
        .Picture("audioOff", &AudioManager::audioOff)
        .Ref("audioBtnImage", &AudioManager::audioBtnImage)
        .Field("risingCues", &AudioManager::risingCues)
        .Field("pitchStep", &AudioManager::pitchStep)
        .Field("maxPitch", &AudioManager::maxPitch)
        .Field("risingWindow", &AudioManager::risingWindow)
        .Unit("s")
        .Field("clickCue", &AudioManager::clickCue)
        .Ref("clickSource", &AudioManager::clickSource)
        .State("soundOn", &AudioManager::soundOn)
        .Method("SoundToggle", &AudioManager::SoundToggle);
}

void AudioManager::Awake() {
    // soundOn starts true, so one toggle lands on muted and sets the button picture too. The key's
    // presence is the whole setting.
    if (scene().Service<eng::KeyValueStore>().HasKey(keys::SoundOffKey)) SoundToggle();
    if (!clickCue.empty())
        clickListener = scene().System<eng::UiSystem>().AddClickListener([this] { PlayClick(); });
}

void AudioManager::OnDestroy() {
    // Zero means that Awake registered no listener.
    if (clickListener == 0) return;
    if (auto* ui = scene().FindSystem<eng::UiSystem>()) ui->RemoveClickListener(clickListener);
    clickListener = 0;
}

// The listener runs after the button's handler: a hire's bell played in that handler would be
// cut by a click on the same source.
void AudioManager::PlayClick() {
    eng::AudioSource* own = clickSource.Get();
    if (!own) {
        // The stamp is the frame count plus one, so the initial 0 matches no frame. A cue in frame
        // 10 stores 11, and a click in that frame stays silent.
        if (lastCueFrame == scene().time.frameCount + 1) return;
        Play(clickCue);
        return;
    }
    if (own->Clip() != clickCue) own->SetClip(clickCue);
    own->SetPitch(1.0f);
    own->Play();
}

void AudioManager::Play(const std::string& name) {
    std::string clip;
    for (auto& c : audioClips)
        if (c == name) {
            clip = c;
            break;
        }
    eng::AudioSource* source = audioSource.Get();
    if (!source) return;
    if (source->Clip() != clip) source->SetClip(clip);
    float pitch = 1.0f;
    bool rising = false;
    for (const auto& c : risingCues) rising = rising || c == name;
    if (rising) {
        double now = scene().time.time;
        // Only a repeat of the same name climbs: with the defaults 1, 1.08, 1.16 and on to 1.6.
        // Ordinary cues in between leave the run alone.
        if (name == lastRisingCue && now - lastRisingTime <= risingWindow)
            pitch = std::min(maxPitch, risingPitch + pitchStep);
        lastRisingCue = name;
        lastRisingTime = now;
        risingPitch = pitch;
    }
    // Set on every play, so an ordinary cue after a raised one returns to 1.
    source->SetPitch(pitch);
    source->Play();
    lastCueFrame = scene().time.frameCount + 1;
}

void AudioManager::SoundToggle() {
    bool wasOn = soundOn;
    soundOn = !soundOn;
    auto& store = scene().Service<eng::KeyValueStore>();
    auto* image = audioBtnImage.Get();
    if (wasOn) {
        if (image) image->SetSprite(audioOff);
        if (auto* s = audioSource.Get()) s->SetMute(true);
        if (auto* s = bgAudioSource.Get()) s->SetMute(true);
        if (auto* s = clickSource.Get()) s->SetMute(true);
        store.SetString(keys::SoundOffKey, "");
    } else {
        if (image) image->SetSprite(audioOn);
        if (auto* s = audioSource.Get()) s->SetMute(false);
        if (auto* s = bgAudioSource.Get()) s->SetMute(false);
        if (auto* s = clickSource.Get()) s->SetMute(false);
        store.DeleteKey(keys::SoundOffKey);
    }
}

}  // namespace game
