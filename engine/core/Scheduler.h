#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodKey.h"

namespace eng {

/// Delayed and repeating calls keyed by (component, method), run in due-time order. An entry is
/// a plain record (owner, method, a call thunk), so scheduling allocates nothing once the list
/// has grown to its working size.
class Scheduler {
public:
    /// Calls the method `key` names on `owner`.
    using Thunk = void (*)(Object& owner, const MethodKey& key);
    /// What the scene says about an owner whose call is due.
    enum class OwnerState { Ready, NotStarted, Gone };

    void Add(Handle owner, const MethodKey& key, Thunk thunk, double due, double period);
    void Cancel(Handle owner, const MethodKey& key);
    bool Pending(Handle owner, const MethodKey& key) const;
    /// Drops every pending call of these components (their object is being destroyed).
    void DropOwner(Handle owner);
    /// Runs every call due at `now`, earliest first. A repeating call catches up within the
    /// pass; calls scheduled during the pass run from the next pass on. Calls of an owner that
    /// has not started stay pending (they run in the first pass after its Start); calls of a
    /// gone owner are dropped. `state(Handle)` returns an OwnerState.
    template <class StateOf>
    void RunDue(double now, StateOf&& state);
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        Handle owner;
        MethodKey key;
        Thunk thunk;
        double due;
        double period;  // < 0 for a one-shot call
        uint64_t sequence;
        uint64_t skipPass;  // not to be run in this pass (added or held during it)
        bool cancelled;
    };
    /// Index of the earliest entry runnable in this pass, or -1.
    long NextDue(double now) const;
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextSequence_ = 1;
    uint64_t pass_ = 0;
    bool running_ = false;
};

template <class StateOf>
void Scheduler::RunDue(double now, StateOf&& state) {
    // A call running the due calls again would run them inside the pass over them.
    ENG_ASSERT(!running_, "scheduled calls run from inside a scheduled call");
    if (running_) return;
    ++pass_;
    running_ = true;
    for (long i; (i = NextDue(now)) >= 0;) {
        // Indices stay valid while calls append (they may reallocate, so no references).
        const size_t at = static_cast<size_t>(i);
        OwnerState s = state(entries_[at].owner);
        if (s == OwnerState::Gone) {
            entries_[at].cancelled = true;
            continue;
        }
        if (s == OwnerState::NotStarted) {
            entries_[at].skipPass = pass_;
            continue;
        }
        Object* owner = HandleTable::Resolve(entries_[at].owner);
        if (entries_[at].period < 0) entries_[at].cancelled = true;
        // The call may cancel itself, destroy its owner or schedule more: all seen through the entry.
        const MethodKey key = entries_[at].key;
        entries_[at].thunk(*owner, key);
        Entry& e = entries_[at];
        if (e.period >= 0 && !e.cancelled) {
            // A zero period would never catch up; it runs once a pass.
            if (e.period > 0) e.due += e.period;
            else {
                e.due = now;
                e.skipPass = pass_;
            }
        }
    }
    running_ = false;
    Compact();
}

}  // namespace eng
