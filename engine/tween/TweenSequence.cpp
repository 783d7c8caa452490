/*
 * Plays tweens and pauses in order by spending each step's time part by part: a part takes what it
 * needs and hands back the rest. index_, partTime_ and loopsDone_ hold the place between steps,
 * and ResetRun clears them together with the parts. Append takes a tween out of its system, so
 * that the sequence alone steps it from then on.
 */
#include "engine/tween/TweenSequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace eng {


bool TweenSequence::Append(const std::shared_ptr<Tween>& tween) {
    if (!tween || tween->killed_ || tween->parent_) {
        Log::Debug("TweenSequence::Append: refused a tween that is killed or already in a sequence");
        return false;
    }
    // Walks up through the enclosing sequences: containing itself would make a sequence own itself
    // and Duration recurse without end.
    for (const Tween* s = this; s; s = s->parent_)
        if (s == tween.get()) {
            Log::Debug("TweenSequence::Append: refused a sequence into itself");
            return false;
        }
    if (TweenSystem* system = tween->system_) {
        tween->system_ = nullptr;
        system->Remove(*tween);
    }
    tween->parent_ = this;
    tween->playing_ = false;
    tween->ResetRun();
    parts_.push_back({tween, 0});
    return true;
}

void TweenSequence::AppendInterval(float seconds) { parts_.push_back({nullptr, std::max(0.0, double(seconds))}); }

void TweenSequence::SetLoops(int count, LoopType type) {
    if (type != LoopType::Restart) Log::Debug("TweenSequence::SetLoops: sequences loop by Restart only");
    Tween::SetLoops(count, LoopType::Restart);
}

double TweenSequence::LoopDuration() const {
    double d = 0;
    // A part that loops forever makes the sum infinite.
    for (const auto& p : parts_) d += p.tween ? p.tween->Duration() : p.interval;
    return d;
}

std::optional<double> TweenSequence::Run(double dt) {
    const uint64_t run = runId_;
    double remaining = dt;
    // Time left over by the rounding of float durations is no time to begin the next part with.
    auto crumbless = [](double seconds) { return seconds < kTimeEpsilon ? 0.0 : seconds; };
    for (;;) {
        // An empty sequence gets here at once, so with one loop it completes on its first step.
        if (index_ >= parts_.size()) {
            ++loopsDone_;
            if (Loops() >= 0 && loopsDone_ >= Loops()) {
                // Counts only the time used: a step of 0.1 s with 0.03 s left over adds 0.07.
                position_ += dt - remaining;
                return remaining;
            }
            // An endless loop of nothing would never give the time back.
            if (LoopDuration() <= kTimeEpsilon) break;
            index_ = 0;
            partTime_ = 0;
            ResetParts();
            continue;
        }
        // A copy of the pointer, because a callback may append to this sequence and reallocate
        // parts_. A part of zero length still runs when no time is left.
        if (const std::shared_ptr<Tween> part = parts_[index_].tween) {
            // A part with length begins only once time reaches into it.
            if (remaining <= 0 && part->Duration() > 0) break;
            const std::optional<double> left = part->Advance(remaining);
            // The part's callback may have restarted or killed this sequence.
            if (runId_ != run || killed_) return std::nullopt;
            if (!left) {
                remaining = 0;
                break;
            }
            remaining = crumbless(*left);
            ++index_;
        } else {
            // With a pause of 0.5 s, 0.4 s already waited and 0.25 s to spend, 0.1 s is needed and
            // 0.15 s goes on to the next part.
            const double need = parts_[index_].interval - partTime_;
            if (remaining + kTimeEpsilon < need) {
                partTime_ += remaining;
                remaining = 0;
                break;
            }
            remaining = crumbless(remaining - need);
            partTime_ = 0;
            ++index_;
        }
    }
    position_ += dt - remaining;
    return std::nullopt;
}

void TweenSequence::ResetRun() {
    Tween::ResetRun();
    index_ = 0;
    partTime_ = 0;
    loopsDone_ = 0;
    ResetParts();
}

void TweenSequence::ResetParts() {
    for (auto& p : parts_)
        if (p.tween) p.tween->ResetRun();
}

bool TweenSequence::TargetsAlive() const {
    if (!Tween::TargetsAlive()) return false;
    // One lost target in any part, even one already played, ends the whole sequence.
    for (const auto& p : parts_)
        if (p.tween && !p.tween->TargetsAlive()) return false;
    return true;
}

void TweenSequence::OnKilled() {
    Tween::OnKilled();
    // MarkKilled and not Kill, which ignores nested tweens; a nested sequence passes it on to its
    // own parts.
    for (auto& p : parts_)
        if (p.tween && !p.tween->killed_) p.tween->MarkKilled();
}

}  // namespace eng
