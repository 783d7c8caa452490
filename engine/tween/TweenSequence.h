#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/tween/Tween.h"

namespace eng {

/// Tweens and pauses played one after another. A part takes its start values when the
/// sequence reaches it, every time (each loop, each restart). Time left over when a part ends
/// within a step goes on to the next part, so the parts' durations add up exactly.
/// Sequences loop by replaying from the start (LoopType::Restart only).
class TweenSequence : public Tween {
public:
    TweenSequence() = default;

    /// Adds `tween` at the end; it leaves the frame loop and plays as part of this sequence
    /// from now on. Refused (false) for a killed tween, one already in a sequence, and this
    /// sequence or one that contains it.
    bool Append(const std::shared_ptr<Tween>& tween);
    /// Adds a pause of `seconds` (negative counts as 0) at the end.
    void AppendInterval(float seconds);
    /// Other loop types than Restart play as Restart.
    void SetLoops(int count, LoopType type) override;
    size_t PartCount() const { return parts_.size(); }

protected:
    double LoopDuration() const override;
    void Begin() override {}
    std::optional<double> Run(double dt) override;
    void ResetRun() override;
    bool TargetsAlive() const override;
    void OnKilled() override;

private:
    struct Part {
        std::shared_ptr<Tween> tween;  // null for a pause
        double interval = 0;
    };
    void ResetParts();

    std::vector<Part> parts_;
    size_t index_ = 0;      // the part being played
    double partTime_ = 0;   // seconds into the current pause
    int loopsDone_ = 0;
};

}  // namespace eng
