#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

/// A slot index plus generation. Index 0 is the null handle. A released slot's generation moves
/// on, so an old handle never resolves to a newer object that reuses the slot.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    bool operator==(const Handle&) const = default;
};

/// Process-wide table of live engine objects (scene objects and components). One table for
/// every scene, so a handle kept across a scene reload resolves to nothing.
class HandleTable {
public:
    static Handle Acquire(Object* object);
    static void Release(Handle handle);
    /// The live object, or nullptr when the handle is null or its object is gone.
    static Object* Resolve(Handle handle) {
        auto& s = Slots();
        if (handle.index == 0 || handle.index >= s.size()) return nullptr;
        const Slot& slot = s[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // A plain static (constant-initialized: empty), not a function-local one, so a look-up is a
    // bounds check and a compare with no guard to test, and inlines. Slot 0 stays null; it is
    // made by the first Acquire.
    static inline std::vector<Slot> slots_;
    static std::vector<Slot>& Slots() { return slots_; }
    static std::vector<uint32_t>& FreeList();
};

/// Base of everything a handle can name.
class Object {
public:
    Object() : handle_(HandleTable::Acquire(this)) {}
    virtual ~Object() { HandleTable::Release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Handle GetHandle() const { return handle_; }

private:
    Handle handle_;
};

}  // namespace eng
