#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

void Scheduler::Add(Handle owner, const MethodKey& key, Thunk thunk, double due, double period) {
    entries_.push_back({owner, key, thunk, due, period, nextSequence_++, running_ ? pass_ : 0, false});
}

void Scheduler::Cancel(Handle owner, const MethodKey& key) {
    for (auto& e : entries_)
        if (e.owner == owner && e.key == key) e.cancelled = true;
}

bool Scheduler::Pending(Handle owner, const MethodKey& key) const {
    for (auto& e : entries_)
        if (!e.cancelled && e.owner == owner && e.key == key) return true;
    return false;
}

void Scheduler::DropOwner(Handle owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.cancelled = true;
}

long Scheduler::NextDue(double now) const {
    // The list is small (a few calls per component at most), so a linear search for the
    // earliest due entry keeps ordering exact without a heap that cancellation would complicate.
    long best = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.cancelled || e.due > now || e.skipPass == pass_) continue;
        if (best < 0) {
            best = static_cast<long>(i);
            continue;
        }
        const Entry& b = entries_[static_cast<size_t>(best)];
        if (e.due < b.due || (e.due == b.due && e.sequence < b.sequence)) best = static_cast<long>(i);
    }
    return best;
}

void Scheduler::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.cancelled; }),
                   entries_.end());
}

}  // namespace eng
