#pragma once
#include <cstring>
#include <typeinfo>

namespace eng {

/// Identity of a member function, so delayed calls can be cancelled "by method".
struct MethodKey {
    const std::type_info* type = nullptr;
    unsigned char bytes[16] = {};

    template <class C, class M>
    static MethodKey Of(M C::*method) {
        static_assert(sizeof(method) <= sizeof(bytes));
        MethodKey k;
        k.type = &typeid(C);
        std::memcpy(k.bytes, &method, sizeof(method));
        return k;
    }
    /// The member-function pointer this key was made from (M must be its exact type).
    template <class M>
    M As() const {
        static_assert(sizeof(M) <= sizeof(bytes));
        M m;
        std::memcpy(&m, bytes, sizeof(m));
        return m;
    }
    bool operator==(const MethodKey& o) const {
        return (type == o.type || (type && o.type && *type == *o.type)) &&
               std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
    }
};

}  // namespace eng
