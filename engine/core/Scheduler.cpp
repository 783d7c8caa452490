#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

void Scheduler::Add(Handle owner, const MethodKey& key, std::function<void()> call, double due,
                    double period) {
    auto e = std::make_shared<Entry>();
    e->owner = owner;
    e->key = key;
    e->call = std::move(call);
    e->due = due;
    e->period = period;
    e->sequence = nextSequence_++;
    e->addedInPass = running_ ? pass_ : 0;
    entries_.push_back(std::move(e));
}

void Scheduler::Cancel(Handle owner, const MethodKey& key) {
    for (auto& e : entries_)
        if (e->owner == owner && e->key == key) e->cancelled = true;
}

bool Scheduler::Pending(Handle owner, const MethodKey& key) const {
    for (auto& e : entries_)
        if (!e->cancelled && e->owner == owner && e->key == key) return true;
    return false;
}

void Scheduler::DropOwner(Handle owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->cancelled = true;
}

void Scheduler::RunDue(double now, const std::function<bool(Handle)>& ownerAlive) {
    ++pass_;
    running_ = true;
    // The list is small (a few calls per component at most), so a linear search for the
    // earliest due entry keeps ordering exact without a heap that cancellation would complicate.
    for (;;) {
        std::shared_ptr<Entry> next;
        for (auto& e : entries_) {
            if (e->cancelled || e->due > now || e->addedInPass == pass_) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->sequence < next->sequence))
                next = e;
        }
        if (!next) break;
        if (!ownerAlive(next->owner)) {
            next->cancelled = true;
            continue;
        }
        if (next->period < 0) next->cancelled = true;
        // The call may cancel itself, destroy its owner or schedule more: all seen through the entry.
        auto call = next->call;
        call();
        if (next->period >= 0 && !next->cancelled) {
            // A zero period would never catch up; it runs once a pass.
            if (next->period > 0) next->due += next->period;
            else {
                next->due = now;
                next->addedInPass = pass_;
            }
        }
    }
    running_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->cancelled; }),
                   entries_.end());
}

}  // namespace eng
