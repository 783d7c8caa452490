/*
 * Keeps the playback state common to tweens and turns elapsed time into loop positions and
 * completion. Advance calls Begin once per run, then the subclass's Run, and fires the callback
 * when Run hands back unused seconds. Restart and MarkKilled bump runId_, so a step under way can
 * tell that its run has ended. Play, Pause, Restart and Kill return early for a nested tween,
 * whose sequence drives it instead.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/TweenSequence.h"
#include "engine/tween/TweenSystem.h"

namespace eng {

std::vector<std::pair<const char*, LoopType>> EnumNames<LoopType>::Names() {
    return {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};
}

void Tween::SetLoops(int count, LoopType type) {
    loops_ = count < 0 ? -1 : std::max(count, 1);
    loopType_ = type;
}

void Tween::Play() {
    if (killed_ || complete_ || parent_ || playing_) return;
    playing_ = true;
    if (system_) system_->Started(*this);
}

void Tween::Pause() {
    if (parent_) return;
    playing_ = false;
}

void Tween::Restart() {
    if (killed_ || parent_) return;
    ResetRun();
    ++runId_;
    playing_ = true;
    if (system_) system_->Started(*this);
}

void Tween::Kill() {
    if (killed_ || parent_) return;
    MarkKilled();
    if (TweenSystem* system = system_) {
        // Cleared before the removal, so a step walking its snapshot skips this tween.
        system_ = nullptr;
        // Last: the system may hold the final reference to this tween.
        system->Remove(*this);
    }
}

void Tween::MarkKilled() {
    killed_ = true;
    playing_ = false;
    ++runId_;
    OnKilled();
}

bool Tween::IsPlaying() const {
    if (killed_) return false;
    if (parent_) return begun_ && !complete_ && parent_->IsPlaying();
    return playing_;
}

double Tween::Duration() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return LoopDuration() * loops_;
}

void Tween::ResetRun() {
    position_ = 0;
    begun_ = false;
    complete_ = false;
}

Tween::LoopPoint Tween::PointAt(double position) const {
    LoopPoint p;
    const double d = LoopDuration();
    if (d <= 0) {
        p.loop = loops_ > 0 ? loops_ - 1 : 0;
        p.fraction = 1;
    } else {
        // With three loops of 2 s, position 5 gives q = 2 and fraction (5 - 4) / 2 = 0.5; at 6, q
        // = 3 and the last loop's end is returned.
        const double q = std::floor(std::max(position, 0.0) / d);
        if (loops_ > 0 && q >= loops_) {
            p.loop = loops_ - 1;
            p.fraction = 1;
        } else {
            // Endless loops can run for long, and the cap keeps the cast to int in range.
            const double capped = std::min(q, 1.0e9);
            p.loop = static_cast<int>(capped);
            p.fraction = std::clamp((position - capped * d) / d, 0.0, 1.0);
        }
    }
    // Two yoyo loops end at loop 1 with fraction 1, turned here into 0.
    if (loopType_ == LoopType::Yoyo && p.loop % 2 == 1) p.fraction = 1 - p.fraction;
    return p;
}

std::optional<double> Tween::Advance(double dt) {
    if (!begun_) {
        begun_ = true;
        Begin();
    }
    const uint64_t run = runId_;
    std::optional<double> left = Run(dt);
    if (!left || runId_ != run || killed_) return std::nullopt;
    // Set before the callback, so that a Restart inside it clears complete_ and is not overwritten
    // afterwards.
    complete_ = true;
    playing_ = false;
    if (onComplete_) {
        // A copy: the callback may replace or drop the tween's callback while it runs.
        std::function<void()> callback = onComplete_;
        callback();
    }
    return left;
}

}  // namespace eng
