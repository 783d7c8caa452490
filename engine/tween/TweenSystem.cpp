#include "engine/tween/TweenSystem.h"

#include <algorithm>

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
}

void TweenSystem::KillAll() {
    const std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    for (const auto& t : snapshot) t->Kill();
}

}  // namespace eng
