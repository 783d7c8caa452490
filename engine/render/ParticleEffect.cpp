/*
 * Keeps the clock of a particle burst: Play stamps the scene's game time and counts the play, and
 * Elapsed and IsPlaying work from that stamp whenever they are asked, so no per-frame update is
 * needed.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/core/Scene.h"

namespace eng {

void ParticleEffect::Reflect(Reflector<ParticleEffect>& r) {
    r.Field("color", &ParticleEffect::color)
        .Field("count", &ParticleEffect::count)
        .Min(0)
        .Field("duration", &ParticleEffect::duration)
        .Min(0)
        .Unit("s")
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("onScreen", &ParticleEffect::onScreen)
        .Field("shower", &ParticleEffect::shower)
        .Field("burstOnTag", &ParticleEffect::burstOnTag)
        .Computed("playing", [](const ParticleEffect& p) { return p.IsPlaying(); })
        .Computed("playCount", [](const ParticleEffect& p) { return p.PlayCount(); });
}

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

void ParticleEffect::Play() {
    startedAt_ = scene().time.time;
    stopped_ = false;
    ++playCount_;
}

// With a duration of 0 a burst does not count as playing even at its start, since 0 < 0 is false.
bool ParticleEffect::IsPlaying() const { return !stopped_ && Elapsed() < duration; }

float ParticleEffect::Elapsed() const {
    return playCount_ == 0 ? 0.0f : static_cast<float>(scene().time.time - startedAt_);
}

}  // namespace eng
