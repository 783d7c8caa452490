#pragma once
#include <cstddef>

namespace eng {

class Component;

/// One class of components asked for by the scene's lookups: a number of its own (for the
/// scene's answer cache) and the test whether a component is of that class or derived from it.
struct ComponentQuery {
    size_t id;
    bool (*test)(const Component*);
};

size_t NextComponentQueryId();

template <class T>
const ComponentQuery& QueryOf() {
    static const ComponentQuery query{NextComponentQueryId(),
                                      [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
    return query;
}

}  // namespace eng
