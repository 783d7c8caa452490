/*
 * Gives out and takes back the slots behind object handles, reusing the most recently freed slot
 * first.
 */
#include "engine/core/Handle.h"

namespace eng {

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

Handle HandleTable::Acquire(Object* object) {
    auto& slots = Slots();
    if (slots.empty()) slots.push_back({});  // slot 0: the null handle
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void HandleTable::Release(Handle handle) {
    auto& slots = Slots();
    if (handle.index == 0 || handle.index >= slots.size()) return;
    Slot& slot = slots[handle.index];
    // A stale or repeated release stops here, so no index enters the free list twice.
    if (slot.generation != handle.generation) return;
    slot.object = nullptr;
    ++slot.generation;
    // On wrap-around 0 is skipped, keeping generations non-zero as in a new slot.
    if (slot.generation == 0) slot.generation = 1;
    FreeList().push_back(handle.index);
}

// Slot 0 is not counted: 5 slots with 2 free means 2 live objects.
size_t HandleTable::LiveCount() { return Slots().empty() ? 0 : Slots().size() - 1 - FreeList().size(); }

}  // namespace eng
