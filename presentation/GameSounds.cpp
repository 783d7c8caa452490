#include "presentation/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClips.h"
#include "names/SceneNames.h"

namespace game {

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318531f;

// A mono buffer that sounds are layered into: partials with envelopes, filtered noise.
class Track {
public:
    explicit Track(size_t frames) : s_(frames, 0.0f) {}

    /// A sine partial from `start` seconds: a 4 ms attack, then exponential decay (per second),
    /// the pitch gliding by `glide` Hz a second.
    void Partial(float start, float seconds, float hz, float amp, float decay, float glide = 0.0f) {
        size_t a = At(start), n = std::min(s_.size() - std::min(a, s_.size()), Frames(seconds));
        // Sine and decay by recurrence (a turning phasor, a shrinking gain): a minute of music
        // costs a few multiplications a sample instead of a sin and an exp.
        const double fall = std::exp(-static_cast<double>(decay) / kRate);
        double gain = amp, re = 1, im = 0;  // cos and sin of the phase
        double step = kTwoPi * hz / kRate;
        double c = std::cos(step), sn = std::sin(step);
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            if (glide != 0 && i % 64 == 0) {
                step = kTwoPi * (hz + glide * t) / kRate;
                c = std::cos(step);
                sn = std::sin(step);
            }
            double nre = re * c - im * sn, nim = re * sn + im * c;
            re = nre;
            im = nim;
            float env = std::min(1.0f, t * 250.0f) * Fade(i, n);
            s_[a + i] += static_cast<float>(gain * im) * env;
            gain *= fall;
            if ((i & 1023) == 0) {  // keep the phasor on the unit circle
                double len = std::sqrt(re * re + im * im);
                re /= len;
                im /= len;
            }
        }
    }
    /// A sustained tone (pad, bass) with a soft attack and release: `shape` 0 sine, 1 warmer
    /// (a little of the octave and the twelfth above).
    void Tone(float start, float seconds, float hz, float amp, float attack, int shape) {
        size_t a = At(start), n = std::min(s_.size() - std::min(a, s_.size()), Frames(seconds));
        const double step = kTwoPi * hz / kRate;
        const double c = std::cos(step), sn = std::sin(step);
        double re = 1, im = 0;  // cos, sin of the phase
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = std::min(1.0f, t / attack) * std::min(1.0f, static_cast<float>(n - i) / (0.08f * kRate));
            double v = im;
            if (shape == 1) {
                double s2 = 2 * im * re;                  // sin 2x
                double s3 = im * (3 - 4 * im * im);       // sin 3x
                v = 0.7 * im + 0.2 * s2 + 0.1 * s3;
            }
            s_[a + i] += amp * env * static_cast<float>(v);
            double nre = re * c - im * sn, nim = re * sn + im * c;
            re = nre;
            im = nim;
            if ((i & 1023) == 0) {
                double len = std::sqrt(re * re + im * im);
                re /= len;
                im /= len;
            }
        }
    }
    /// Noise through a one-pole filter: `bright` near 1 keeps the hiss, near 0 only the rumble.
    void Noise(float start, float seconds, float amp, float decay, float bright) {
        size_t a = At(start), n = std::min(s_.size() - std::min(a, s_.size()), Frames(seconds));
        float low = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / kRate;
            seed_ = seed_ * 1664525u + 1013904223u;
            float white = static_cast<float>(seed_ >> 8) / 8388608.0f - 1.0f;
            low += (white - low) * (1.0f - bright);
            float v = bright > 0.5f ? white - low : low;  // high-passed hiss or low-passed rumble
            s_[a + i] += amp * std::min(1.0f, t * 500.0f) * std::exp(-decay * t) * v * Fade(i, n);
        }
    }
    /// Scales the whole buffer so its loudest sample is `peak`.
    std::vector<float> Take(float peak) {
        float m = 0;
        for (float v : s_) m = std::max(m, std::fabs(v));
        if (m > 0)
            for (float& v : s_) v *= peak / m;
        return std::move(s_);
    }

private:
    static size_t Frames(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kRate); }
    size_t At(float start) const { return std::min(s_.size(), Frames(start)); }
    // The last 3 ms fade out so nothing clicks where a layer is cut.
    static float Fade(size_t i, size_t n) { return std::min(1.0f, static_cast<float>(n - i) / (0.003f * kRate)); }

    std::vector<float> s_;
    uint32_t seed_ = 0x2545f491u;  // the same noise every run
};

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

struct Cue {
    const char* name;
    float seconds;
    std::function<void(Track&)> draw;
    float peak;
};

// A struck bell: inharmonic partials that die away at their own rates.
void Bell(Track& t, float at, float hz, float amp, float decay) {
    t.Partial(at, 1.5f, hz, amp, decay);
    t.Partial(at, 1.0f, hz * 2.76f, amp * 0.45f, decay * 1.8f);
    t.Partial(at, 0.6f, hz * 5.40f, amp * 0.25f, decay * 3.0f);
    t.Partial(at, 0.4f, hz * 8.93f, amp * 0.12f, decay * 4.0f);
}

// A plate touched by a fork or another plate: short, bright, ringing partials.
void Clink(Track& t, float at, float base, float amp) {
    t.Noise(at, 0.02f, amp * 0.5f, 120.0f, 0.9f);
    t.Partial(at, 0.3f, base, amp, 16.0f);
    t.Partial(at, 0.25f, base * 1.58f, amp * 0.7f, 20.0f);
    t.Partial(at, 0.2f, base * 2.47f, amp * 0.5f, 26.0f);
}

std::vector<Cue> Cues() {
    return {
        // A buy point ticks a hundred times a second: a very short, soft, dull tick.
        {names::SpendSound, 0.045f, [](Track& t) {
             t.Noise(0, 0.045f, 0.6f, 90.0f, 0.2f);
             t.Partial(0, 0.045f, 1400.0f, 0.35f, 70.0f);
         }, 0.22f},
        // The register's drawer (a mechanical clack), then its bell.
        {names::CashSound, 0.7f, [](Track& t) {
             t.Noise(0, 0.05f, 0.8f, 60.0f, 0.95f);
             t.Noise(0.035f, 0.06f, 0.5f, 50.0f, 0.3f);
             Bell(t, 0.07f, 2093.0f, 0.8f, 6.0f);
             Bell(t, 0.16f, 2637.0f, 0.6f, 7.0f);
         }, 0.75f},
        // A dish lifted from the counter: one clink, slightly rising.
        {names::PickupSound, 0.32f, [](Track& t) {
             Clink(t, 0, 2350.0f, 0.8f);
             t.Partial(0, 0.12f, 880.0f, 0.3f, 25.0f, 900.0f);
         }, 0.7f},
        // A dish set on a table: a soft wooden knock under the clink.
        {names::ServeSound, 0.4f, [](Track& t) {
             t.Partial(0, 0.18f, 160.0f, 0.9f, 22.0f, -120.0f);
             t.Noise(0, 0.05f, 0.4f, 70.0f, 0.2f);
             Clink(t, 0.01f, 1980.0f, 0.6f);
         }, 0.75f},
        // Something new: a rising bell arpeggio with a shimmer.
        {names::UnlockSound, 1.4f, [](Track& t) {
             const int steps[] = {3, 7, 10, 15};  // C E G C, from A4
             for (int i = 0; i < 4; ++i) Bell(t, 0.09f * static_cast<float>(i), Note(steps[i]), i == 3 ? 0.8f : 0.55f, 3.5f);
             t.Noise(0.27f, 0.9f, 0.08f, 4.0f, 0.97f);
         }, 0.8f},
        // A waiter hired: two bright notes and a short bell, a little lower than the unlock.
        {names::HireSound, 0.9f, [](Track& t) {
             t.Partial(0, 0.3f, Note(-2), 0.5f, 9.0f);
             t.Partial(0, 0.3f, Note(10), 0.15f, 14.0f);
             t.Partial(0.12f, 0.4f, Note(3), 0.5f, 8.0f);
             Bell(t, 0.24f, Note(10), 0.5f, 4.5f);
         }, 0.75f},
        // Dishes thrown into a bin: a hollow thud and a clatter of plates.
        {names::BinSound, 0.5f, [](Track& t) {
             t.Partial(0, 0.25f, 110.0f, 0.9f, 16.0f, -60.0f);
             t.Noise(0, 0.18f, 0.5f, 22.0f, 0.35f);
             Clink(t, 0.05f, 1760.0f, 0.45f);
             Clink(t, 0.13f, 2093.0f, 0.35f);
         }, 0.75f},
        // A HUD button: a tiny, soft, woody click.
        {ClickSound, 0.06f, [](Track& t) {
             t.Partial(0, 0.06f, 1250.0f, 0.6f, 80.0f, -3000.0f);
             t.Noise(0, 0.02f, 0.3f, 200.0f, 0.6f);
         }, 0.45f},
    };
}

// ---------------------------------------------------------------- music

constexpr int kBeatFrames = 12000;  // 110 beats a minute
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 32;           // four parts of eight bars: about 70 seconds
constexpr size_t kMusicFrames = static_cast<size_t>(kBeatFrames) * kBeatsPerBar * kBars;

struct Part {
    int chords[8];       // root of each bar, semitones from A3 (0 = A)
    bool minor[8];
    int melody[16];      // scale steps for each half bar, -99 a rest
    bool hats, kick;
};

// C major scale steps to semitones from A3.
int Scale(int step) {
    static const int major[7] = {3, 5, 7, 8, 10, 12, 14};  // C D E F G A B
    int octave = step >= 0 ? step / 7 : (step - 6) / 7;
    return major[step - octave * 7] + 12 * octave;
}

std::vector<float> Music() {
    // Verse, chorus, verse again with a counter-line, bridge: the loop changes every 17 s.
    const Part parts[4] = {
        {{3, 0, 8, 10, 3, 0, 8, 10}, {0, 1, 0, 0, 0, 1, 0, 0},
         {7, 9, 11, 9, 8, 7, 5, -99, 7, 9, 11, 12, 11, 9, 8, -99}, false, true},
        {{8, 10, 7, 0, 8, 10, 3, 3}, {0, 0, 1, 1, 0, 0, 0, 0},
         {12, 11, 9, 11, 12, 14, 12, 11, 9, 8, 9, 11, 12, 9, 7, -99}, true, true},
        {{3, 0, 8, 10, 3, 0, 8, 10}, {0, 1, 0, 0, 0, 1, 0, 0},
         {7, 9, 11, 9, 8, 7, 5, 4, 7, 9, 11, 14, 12, 11, 7, -99}, true, true},
        {{5, 10, 3, 0, 5, 10, 8, 10}, {1, 0, 0, 1, 1, 0, 0, 0},
         {8, -99, 9, 8, 7, -99, 5, 7, 8, 9, 11, -99, 9, 8, 7, -99}, false, false},
    };
    Track t(kMusicFrames);
    const float beat = static_cast<float>(kBeatFrames) / kRate;
    const float bar = beat * kBeatsPerBar;
    for (int p = 0; p < 4; ++p) {
        const Part& part = parts[p];
        for (int b = 0; b < 8; ++b) {
            float at = (static_cast<float>(p * 8 + b)) * bar;
            int root = part.chords[b];
            // Pad: the triad, soft and long.
            int third = part.minor[b] ? 3 : 4;
            for (int k : {0, third, 7}) t.Tone(at, bar, Note(root + k - 12), 0.045f, 0.25f, 1);
            // Bass on beats 1 and 3, a passing fifth on 4 and-a-half.
            t.Tone(at, beat * 1.8f, Note(root - 24), 0.22f, 0.01f, 1);
            t.Tone(at + 2 * beat, beat * 1.3f, Note(root - 24), 0.2f, 0.01f, 1);
            t.Tone(at + 3.5f * beat, beat * 0.45f, Note(root - 17), 0.14f, 0.01f, 1);
            for (int beatIndex = 0; beatIndex < 4; ++beatIndex) {
                float bt = at + static_cast<float>(beatIndex) * beat;
                if (part.kick && beatIndex % 2 == 0) t.Partial(bt, 0.25f, 95.0f, 0.35f, 14.0f, -160.0f);
                if (part.kick && beatIndex % 2 == 1) t.Noise(bt, 0.12f, 0.09f, 30.0f, 0.6f);  // a soft snare
                if (part.hats) t.Noise(bt + beat * 0.5f, 0.05f, 0.05f, 80.0f, 0.97f);
            }
            // Melody: a plucked voice, two notes a bar.
            for (int h = 0; h < 2; ++h) {
                int step = part.melody[(b % 8) * 2 + h];
                if (step == -99) continue;
                float nt = at + static_cast<float>(h) * 2 * beat;
                float hz = Note(Scale(step) - 12);
                t.Partial(nt, beat * 1.9f, hz, 0.16f, 2.2f);
                t.Partial(nt, beat * 1.2f, hz * 2, 0.05f, 4.0f);
                // The third part adds an echo a beat later, an octave up and quieter.
                if (p == 2) t.Partial(nt + beat, beat * 0.9f, hz * 2, 0.05f, 3.5f);
            }
        }
    }
    return t.Take(0.5f);
}

}  // namespace

std::vector<std::string> GameSoundNames() {
    std::vector<std::string> out;
    for (const Cue& c : Cues()) out.push_back(c.name);
    out.push_back(MusicClip);
    return out;
}

void AddGameSounds(eng::AudioClips& clips) {
    for (Cue& cue : Cues()) {
        if (clips.Contains(cue.name)) continue;
        const size_t frames = static_cast<size_t>(cue.seconds * kRate);
        clips.Add(eng::AudioClip::Deferred(cue.name, kRate, frames, [frames, draw = cue.draw, peak = cue.peak] {
            Track t(frames);
            draw(t);
            return t.Take(peak);
        }));
    }
    if (!clips.Contains(MusicClip)) clips.Add(eng::AudioClip::Deferred(MusicClip, kRate, kMusicFrames, Music));
}

}  // namespace game
