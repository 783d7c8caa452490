/*
 * Holds a list of voices, each with a fractional position in clip frames and a fixed step per
 * output frame. Mix clears the buffer, lets MixVoice add each voice to it and move that voice on,
 * and erases the ones that report their end. MixS16 does the same through a float buffer and
 * converts at the end. Start, Stop and Seek edit the same list, so a Voice pointer from Find is
 * good only until the list changes.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float Clamp01f(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate) { voices_.reserve(32); }

Mixer::Voice* Mixer::Find(uint64_t id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(uint64_t id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void Mixer::Start(uint64_t id, std::shared_ptr<const AudioClip> clip, double offsetSeconds, const VoiceParams& params) {
    // Runs before the clip is checked, so a null or empty clip still ends the source's old voice.
    Stop(id);
    if (!clip || clip->Frames() == 0) return;
    // A 44100 Hz clip at pitch 2 in a 48000 Hz mix advances 1.8375 clip frames per output frame.
    // The lower bound on pitch keeps the voice moving forward.
    double step = static_cast<double>(clip->SampleRate()) / sampleRate_ * std::max(0.01f, params.pitch);
    double position = std::max(0.0, offsetSeconds) * clip->SampleRate();
    if (position >= static_cast<double>(clip->Frames())) {
        if (!params.loop) return;
        position = std::fmod(position, static_cast<double>(clip->Frames()));
    }
    voices_.push_back({id, std::move(clip), position, step, params});
}

void Mixer::Stop(uint64_t id) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                  voices_.end());
}

void Mixer::SetParams(uint64_t id, const VoiceParams& params) {
    // The pitch stays as the voice started.
    if (Voice* v = Find(id)) {
        // The step was worked out in Start and is not redone here, so a new pitch in params would
        // disagree with what is heard.
        float pitch = v->params.pitch;
        v->params = params;
        v->params.pitch = pitch;
    }
}

void Mixer::Seek(uint64_t id, double seconds) {
    Voice* v = Find(id);
    if (!v) return;
    double frames = static_cast<double>(v->clip->Frames());
    double position = std::max(0.0, seconds) * v->clip->SampleRate();
    if (position >= frames) {
        if (!v->params.loop) {
            // Erases the voice that v points to, so nothing may touch v afterwards.
            Stop(id);
            return;
        }
        position = std::fmod(position, frames);
    }
    v->position = position;
}

double Mixer::Position(uint64_t id) const {
    const Voice* v = Find(id);
    return v ? v->position / v->clip->SampleRate() : -1.0;
}

void Mixer::SetMasterVolume(float volume) { master_ = Clamp01f(volume); }

bool Mixer::MixVoice(Voice& v, float* out, int frames) const {
    const AudioClip& clip = *v.clip;
    const double length = static_cast<double>(clip.Frames());
    // Clips without samples take this path too, covering the whole block in one jump.
    if (v.params.muted || !clip.HasSamples()) {
        // Silent, but time runs on as if it played.
        v.position += v.step * frames;
        if (v.position < length) return true;
        if (!v.params.loop) return false;
        v.position = std::fmod(v.position, length);
        return true;
    }
    const float gain = Clamp01f(v.params.volume) * master_;
    // Start refuses clips with no frames, so this does not wrap below zero.
    const size_t last = clip.Frames() - 1;
    for (int i = 0; i < frames; ++i) {
        size_t index = static_cast<size_t>(v.position);
        float frac = static_cast<float>(v.position - static_cast<double>(index));
        // The last frame blends into the first when looping, and into itself otherwise. Position
        // 10.25 mixes three quarters of frame 10 with one quarter of frame 11.
        size_t next = index < last ? index + 1 : (v.params.loop ? 0 : index);
        float l = clip.Sample(index, 0) + (clip.Sample(next, 0) - clip.Sample(index, 0)) * frac;
        float r = clip.Sample(index, 1) + (clip.Sample(next, 1) - clip.Sample(index, 1)) * frac;
        // Adds to what earlier voices wrote; the sum may leave [-1, 1] and is not limited here.
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        v.position += v.step;
        if (v.position >= length) {
            if (!v.params.loop) return false;
            // Keeps the fraction past the end so the loop stays in time: 100.4 in a 100 frame clip
            // becomes 0.4.
            v.position = std::fmod(v.position, length);
        }
    }
    return true;
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    for (size_t i = 0; i < voices_.size();) {
        if (MixVoice(voices_[i], out, frames)) {
            ++i;
        } else {
            // The next voice slides into slot i, so i must not advance.
            voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Mixer::MixS16(int16_t* out, int frames) {
    scratch_.resize(2 * static_cast<size_t>(frames));
    Mix(scratch_.data(), frames);
    for (size_t i = 0; i < scratch_.size(); ++i) {
        // Clamped before scaling, since a sum such as 1.5 would not fit in 16 bits; it becomes
        // 32767.
        float s = std::max(-1.0f, std::min(1.0f, scratch_[i]));
        out[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
}

}  // namespace eng
