#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/SceneSystem.h"
#include "engine/tween/Tween.h"

namespace eng {

class Scene;
class TransformTween;

/// Steps the scene's tweens once per frame, after navigation (stage Tweens). Reached through
/// `scene.System<TweenSystem>()`; the tween factories (Tweens.h) register with it.
///
/// Tweens apply in the order they were last started, so when several drive the same property
/// of one object, the one started last decides. Tweens started during a step (from a callback)
/// begin on the next step. A tween whose target is destroyed is dropped without its callback.
///
/// A tween nobody else holds, without a callback or link, is dropped early once a later one of
/// the same kind on the same property and object, held by nobody either, has begun and will
/// run at least as long: that one's value wins every step until both have ended, so dropping
/// the earlier changes nothing anyone sees (a door turned anew every physics step while
/// someone stands in it keeps one or two turns instead of a second's worth).
class TweenSystem : public SceneSystem {
public:
    explicit TweenSystem(Scene& scene) : scene_(scene) {}
    /// Kills what is left, without callbacks; handles kept elsewhere turn inactive.
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    FrameStage Stage() const override { return FrameStage::Tweens; }
    /// Advances every playing tween by `dt` seconds and applies its values.
    void LateStep(float dt) override;

    /// Takes a new top-level tween into the frame loop; it counts as started now. Ignored for
    /// a tween already registered, killed or inside a sequence.
    void Add(std::shared_ptr<Tween> tween);
    /// Registered tweens: playing, paused, or complete and kept (auto-kill off); superseded ones
    /// (above) no longer count.
    size_t Count() const { return tweens_.size(); }
    /// Kills every tween, without callbacks.
    void KillAll();
    /// A superseded transform tween kept for the factories to remake (Tweens.h), or nullptr:
    /// a door turned every physics step then allocates nothing.
    std::shared_ptr<TransformTween> TakeSpare();
    Scene& GetScene() const { return scene_; }

private:
    friend class Tween;
    friend class TweenSequence;
    void Started(Tween& tween);
    void Remove(Tween& tween);
    void DropSuperseded();

    // A later tween that decides its property of its object until `duration` is played.
    struct Claim {
        const GameObject* target;
        int property;
        double position;
        double duration;
    };

    Scene& scene_;
    std::vector<std::shared_ptr<Tween>> tweens_;  // in start order
    // The step's snapshot, kept so a step allocates nothing; it also keeps the tweens of the
    // step alive while callbacks kill them.
    std::vector<std::shared_ptr<Tween>> snapshot_;
    std::vector<Claim> claims_;  // DropSuperseded's, kept so that it allocates nothing
    std::vector<std::shared_ptr<TransformTween>> spares_;
    bool stepping_ = false;
    uint64_t nextSerial_ = 1;
};

}  // namespace eng
