#pragma once
#include <cstddef>
#include <type_traits>

#include "engine/core/Assert.h"
#include "engine/core/Handle.h"

namespace eng {

/// A handle to a scene object or component that resolves to nullptr once it is destroyed.
/// Turn it into a pointer only for the length of a call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The object, or nullptr when unset or destroyed.
    T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
    /// Only on a handle known to be live: an empty or stale one is a broken invariant.
    T* operator->() const {
        T* p = Get();
        ENG_ASSERT(p, "dereferenced an empty or destroyed handle");
        return p;
    }
    T& operator*() const {
        T* p = Get();
        ENG_ASSERT(p, "dereferenced an empty or destroyed handle");
        return *p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsSet() const { return !handle_.IsNull(); }
    Handle GetHandle() const { return handle_; }
    void Reset() { handle_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    Handle handle_;
};

/// Narrowing of a handle to a derived class: empty when the object is not of that class.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace eng
