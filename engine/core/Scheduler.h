#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/MethodKey.h"

namespace eng {

/// Delayed and repeating calls keyed by (component, method), run in due-time order.
class Scheduler {
public:
    void Add(Handle owner, const MethodKey& key, std::function<void()> call, double due, double period);
    void Cancel(Handle owner, const MethodKey& key);
    bool Pending(Handle owner, const MethodKey& key) const;
    /// Drops every pending call of these components (their object is being destroyed).
    void DropOwner(Handle owner);
    /// Runs every call due at `now`, earliest first. A repeating call catches up within the
    /// pass; calls scheduled during the pass run from the next pass on.
    void RunDue(double now, const std::function<bool(Handle)>& ownerAlive);
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        Handle owner;
        MethodKey key;
        std::function<void()> call;
        double due;
        double period;  // < 0 for a one-shot call
        uint64_t sequence;
        uint64_t addedInPass;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    uint64_t nextSequence_ = 1;
    uint64_t pass_ = 0;
    bool running_ = false;
};

}  // namespace eng
