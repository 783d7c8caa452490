#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A one-shot burst of particles (an unlock celebration). Headless it only keeps time: a play
/// lasts `duration` seconds of game time from Play(), whether or not the object is shown.
class ParticleEffect : public Component {
public:
    Color color = Color::White();
    /// Particles per burst.
    int count = 20;
    /// Seconds one burst lasts.
    float duration = 1.0f;
    bool playOnAwake = false;
    /// Window build only: the burst is drawn over the whole screen (confetti falling from the
    /// top), so it is seen wherever the effect's object is.
    bool onScreen = false;
    /// Window build only, with onScreen: the pieces rain down over the whole screen, small,
    /// many-coloured and tumbling, instead of being thrown up from the screen's edges.
    bool shower = false;
    /// Window build only: a burst (of coins, say) is drawn where the object is at the moment its
    /// tag turns to this one, and stays there while the object moves on. Empty: never.
    std::string burstOnTag;

    static void Reflect(Reflector<ParticleEffect>& r);
    void Awake() override;

    /// Starts a burst now (again from the start when one is running).
    void Play();
    void Stop() { stopped_ = true; }
    bool IsPlaying() const;
    /// How many times Play() ran.
    int PlayCount() const { return playCount_; }
    /// Seconds since the current burst started; 0 before the first.
    float Elapsed() const;

private:
    double startedAt_ = 0;
    int playCount_ = 0;
    bool stopped_ = true;
};

}  // namespace eng
