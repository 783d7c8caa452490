#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/tween/TransformTween.h"

namespace eng {

TweenSystem::~TweenSystem() {
    // Detach every tween before dropping callbacks: a capture's destructor may reach a tween.
    std::vector<std::shared_ptr<Tween>> left = std::move(tweens_);
    tweens_.clear();
    for (auto& t : left) t->system_ = nullptr;
    for (auto& t : left) t->MarkKilled();
}

void TweenSystem::Add(std::shared_ptr<Tween> tween) {
    if (!tween || tween->system_ || tween->killed_ || tween->parent_) return;
    tween->system_ = this;
    tween->startSerial_ = nextSerial_++;
    tweens_.push_back(std::move(tween));
}

void TweenSystem::Started(Tween& tween) {
    tween.startSerial_ = nextSerial_++;
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t.get() == &tween; });
    if (it != tweens_.end()) std::rotate(it, it + 1, tweens_.end());
}

void TweenSystem::Remove(Tween& tween) {
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [&](const auto& t) { return t.get() == &tween; });
    if (it == tweens_.end()) return;
    std::shared_ptr<Tween> keep = std::move(*it);
    tweens_.erase(it);
}

void TweenSystem::LateStep(float dt) {
    // Callbacks may start, kill or restart tweens: walk a snapshot, and leave anything started
    // from here on for the next step.
    const uint64_t startedBefore = nextSerial_;
    // The kept snapshot, unless a callback steps the system again from inside a step.
    std::vector<std::shared_ptr<Tween>> nested;
    const bool outer = !stepping_;
    std::vector<std::shared_ptr<Tween>>& snapshot = outer ? snapshot_ : nested;
    stepping_ = true;
    snapshot.assign(tweens_.begin(), tweens_.end());
    for (const auto& t : snapshot) {
        if (t->system_ != this) continue;
        if (!t->TargetsAlive()) {
            t->Kill();
            continue;
        }
        if (!t->playing_ || t->startSerial_ >= startedBefore) continue;
        const uint64_t run = t->runId_;
        t->Advance(dt);
        if (t->system_ == this && t->runId_ == run && t->complete_ && t->autoKill_) t->Kill();
    }
    if (!outer) return;
    stepping_ = false;
    // Emptied out of place: freeing the last reference to a killed tween runs its callbacks'
    // destructors, which may reach the system. The capacity comes back for the next step.
    std::vector<std::shared_ptr<Tween>> done;
    done.swap(snapshot_);
    done.clear();
    snapshot_.swap(done);
    DropSuperseded();
}

void TweenSystem::DropSuperseded() {
    if (tweens_.size() < 2) return;
    // From the last started back: each plain tween claims its property, and an earlier one
    // whose property is claimed until after it ends is superseded. Anything else (a sequence,
    // a callback, a handle kept somewhere, a tween yet to begin) might look at the property
    // between two writes, so nothing before it is dropped.
    claims_.clear();
    bool dropped = false;
    for (size_t i = tweens_.size(); i-- > 0;) {
        Tween& t = *tweens_[i];
        int property = 0;
        const GameObject* target = nullptr;
        if (tweens_[i].use_count() == 1 && !t.onComplete_ && !t.link_.IsSet() && t.playing_ && t.begun_ &&
            !t.complete_ && !t.killed_)
            target = t.Drives(&property);
        if (!target) {
            claims_.clear();
            continue;
        }
        const double duration = t.Duration();
        bool superseded = false;
        for (const Claim& c : claims_)
            // The later one began no sooner, so it never ran further; both move by the same steps.
            if (c.target == target && c.property == property && c.position <= t.position_ && c.duration >= duration)
                superseded = true;
        if (superseded && t.autoKill_) {
            t.system_ = nullptr;
            t.MarkKilled();
            dropped = true;
            constexpr size_t kMostSpares = 8;
            if (spares_.size() < kMostSpares)
                if (auto spare = std::dynamic_pointer_cast<TransformTween>(tweens_[i])) spares_.push_back(std::move(spare));
        } else {
            claims_.push_back({target, property, t.position_, duration});
        }
    }
    if (dropped)
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [this](const auto& t) { return t->system_ != this; }),
                      tweens_.end());
}

std::shared_ptr<TransformTween> TweenSystem::TakeSpare() {
    if (spares_.empty()) return nullptr;
    std::shared_ptr<TransformTween> spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void TweenSystem::KillAll() {
    const std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    for (const auto& t : snapshot) t->Kill();
}

}  // namespace eng
