#pragma once
#include <cstddef>
#include <vector>

namespace eng {

/// Services that outlive a scene (store, input, audio, haptics, random source), found by type.
/// The owner (the runtime or a test) keeps them alive; this only maps types to instances.
class Services {
public:
    template <class T>
    void Provide(T* service) {
        size_t id = TypeId<T>();
        if (map_.size() <= id) map_.resize(id + 1, nullptr);
        map_[id] = service;
    }
    template <class T>
    T* Get() const {
        size_t id = TypeId<T>();
        return id < map_.size() ? static_cast<T*>(map_[id]) : nullptr;
    }

    /// A small number per service class, the same in every scene (no hashing per look-up).
    template <class T>
    static size_t TypeId() {
        static const size_t id = NextTypeId();
        return id;
    }

private:
    static size_t NextTypeId() {
        static size_t next = 0;
        return next++;
    }
    std::vector<void*> map_;
};

}  // namespace eng
