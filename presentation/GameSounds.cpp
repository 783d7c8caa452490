#include "presentation/GameSounds.h"

#include <cmath>
#include <vector>

#include "dining/SceneNames.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClips.h"

namespace game {

namespace {

constexpr int kRate = 22050;

// A few notes one after another, each with a short fade so they do not click.
eng::AudioClip Notes(const char* name, const std::vector<std::pair<float, float>>& notes, float volume) {
    std::vector<float> samples;
    for (auto [hz, seconds] : notes) {
        int n = static_cast<int>(seconds * kRate);
        for (int i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::min(1.0f, std::min(t * 200.0f, (seconds - t) * 60.0f));
            float s = std::sin(2.0f * 3.14159265f * hz * t) + 0.3f * std::sin(4.0f * 3.14159265f * hz * t);
            samples.push_back(volume * env * s / 1.3f);
        }
    }
    return eng::AudioClip(name, kRate, 1, std::move(samples));
}

eng::AudioClip Music() {
    // A gentle eight-bar loop: bass and a simple tune, quiet under the effects.
    const float tune[] = {523.3f, 659.3f, 784.0f, 659.3f, 587.3f, 698.5f, 880.0f, 698.5f,
                          523.3f, 659.3f, 784.0f, 1046.5f, 987.8f, 784.0f, 587.3f, 523.3f};
    const float bass[] = {130.8f, 146.8f, 130.8f, 196.0f};
    const float beat = 0.3f;
    int perBeat = static_cast<int>(beat * kRate);
    std::vector<float> samples;
    for (int b = 0; b < 32; ++b) {
        float hz = tune[b % 16], bz = bass[(b / 8) % 4];
        for (int i = 0; i < perBeat; ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::exp(-3.0f * t);
            float s = 0.12f * env * std::sin(2.0f * 3.14159265f * hz * t) + 0.08f * std::sin(2.0f * 3.14159265f * bz * t);
            samples.push_back(s);
        }
    }
    return eng::AudioClip("Music", kRate, 1, std::move(samples));
}

}  // namespace

void AddGameSounds(eng::AudioClips& clips) {
    auto add = [&](eng::AudioClip clip) {
        if (!clips.Contains(clip.Name())) clips.Add(std::move(clip));
    };
    add(Notes(names::SpendSound, {{880.0f, 0.04f}}, 0.25f));
    add(Notes(names::UnlockSound, {{523.3f, 0.1f}, {659.3f, 0.1f}, {784.0f, 0.1f}, {1046.5f, 0.25f}}, 0.45f));
    add(Notes(names::PickupSound, {{660.0f, 0.05f}, {990.0f, 0.07f}}, 0.4f));
    add(Notes(names::ServeSound, {{784.0f, 0.08f}, {587.3f, 0.12f}}, 0.4f));
    add(Notes(names::CashSound, {{1318.5f, 0.05f}, {1760.0f, 0.09f}}, 0.35f));
    add(Notes(names::HireSound, {{392.0f, 0.1f}, {523.3f, 0.1f}, {659.3f, 0.18f}}, 0.45f));
    add(Music());
}

}  // namespace game
