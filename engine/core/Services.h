#pragma once
#include <typeindex>
#include <unordered_map>

namespace eng {

/// Services that outlive a scene (store, input, audio, haptics, random source), found by type.
/// The owner (the runtime or a test) keeps them alive; this only maps types to instances.
class Services {
public:
    template <class T>
    void Provide(T* service) { map_[std::type_index(typeid(T))] = service; }
    template <class T>
    T* Get() const {
        auto it = map_.find(std::type_index(typeid(T)));
        return it == map_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, void*> map_;
};

}  // namespace eng
